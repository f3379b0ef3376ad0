#pragma once

#include <vector>

#include "dialog/modal_box.h"
#include "tavrin/nuclide_library.h"

namespace tavrin {

// The graph menu's "Reference Lines..." box: the names of the nuclides
// whose library lines the graph shows.
const DialogTemplate& ReferenceLinesDialogTemplate();

// The box's behaviour. It opens with the nuclides shown ("Cs-137, Co-60").
// OK takes the names typed (FindNuclides: any case, commas or spaces
// between them), none when the box is empty; a name the library does not
// hold gets a message naming every such one, and the box stays open.
class ReferenceLinesDialog final : public ModalBox {
 public:
  explicit ReferenceLinesDialog(std::vector<const Nuclide*> nuclides) : m_nuclides(std::move(nuclides)) {}

  const DialogTemplate& Template() const override { return ReferenceLinesDialogTemplate(); }
  bool OnInitDialog(BoxView& view) override;
  void OnOK(BoxView& view) override;

  // What OK took (the starting nuclides until then).
  const std::vector<const Nuclide*>& TakenNuclides() const { return m_nuclides; }

 private:
  std::vector<const Nuclide*> m_nuclides;
};

}  // namespace tavrin
