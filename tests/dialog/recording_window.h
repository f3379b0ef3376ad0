#pragma once

#include <cstdint>
#include <string>

#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "recording_view.h"
#include "test_support.h"

// The main window's behaviour on a recording view, initialised as the window
// is before it is first shown, and the user's steps on it.
class RecordingWindow {
 public:
  RecordingWindow() { initialised = dialog.OnInitDialog(); }

  // Open, the file dialog answering `path`.
  void Open(const std::string& path) {
    view.openAnswers.push_back(path);
    dialog.OnCommand(IDC_OPEN);
  }
  // The spectrum of one peak (PeakCounts over 1800 s) written as a.dat in
  // `dir`, then opened.
  void OpenPeak(const TempDir& dir) {
    WriteBytes(dir / "a.dat", SpectrumFile(1800, PeakCounts));
    Open(dir / "a.dat");
  }
  // A cursor step: the slider moves, then paints.
  void Move(int slider, std::int32_t position) {
    view.MoveSlider(slider, position);
    dialog.OnNotifyCustomDraw(slider);
  }
  // The graph menu's Energy Calibration, these three typed and OK; all
  // three empty remove it.
  void Calibrate(const std::string& a0, const std::string& a1, const std::string& a2) {
    view.boxAnswers.push_back({{{IDC_CALIBRATION_A0, a0}, {IDC_CALIBRATION_A1, a1}, {IDC_CALIBRATION_A2, a2}}});
    dialog.OnCommand(ID_GRAPH_ENERGY_CALIBRATION);
  }

  RecordingView view;
  tavrin::MainDialog dialog{view};
  bool initialised = false;
};
