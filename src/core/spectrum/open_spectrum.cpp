#include "tavrin/open_spectrum.h"

#include "tavrin/conversion.h"
#include "tavrin/messages.h"

namespace tavrin {

namespace {

LoadOutcome Load(const std::u16string& path, SpectrumRecord& record, const SpectrumOpener& open) {
  if (!open) return LoadSpectrumFile(path, record);
  const std::unique_ptr<ReadableFile> file = open(path);
  return file ? LoadSpectrumFile(*file, record) : LoadOutcome::CannotOpen;
}

}  // namespace

OpenResult OpenSpectrumFile(const std::u16string& path, SpectrumRecord& record, const OpenRequest& request,
                            const LoadedFn& loaded, const SpectrumOpener& open) {
  switch (Load(path, record, open)) {
    case LoadOutcome::CannotOpen:
      return {OpenOutcome::CannotOpen, {}};
    case LoadOutcome::WrongLength:
      return {OpenOutcome::WrongLength, {}};
    case LoadOutcome::Loaded:
      break;
  }
  const std::u16string listing =
      request.convert || request.listing ? FormatRawListing(record.words) : std::u16string();
  if (loaded) loaded(record, listing);
  if (!request.convert) return {OpenOutcome::Opened, {}};
  const std::int32_t duration = record.words[0];
  const OpenOutcome outcome = WriteConversionFile(path, duration, listing) == WriteOutcome::CannotCreate
                                  ? OpenOutcome::CannotWrite
                                  : OpenOutcome::Opened;
  return {outcome, ConversionFileName(path, duration)};
}

std::u16string_view OpenMessage(OpenOutcome outcome) {
  switch (outcome) {
    case OpenOutcome::CannotOpen:
      return messages::kUnableToOpen;
    case OpenOutcome::WrongLength:
      return messages::kWrongLength;
    case OpenOutcome::CannotWrite:
      return messages::kUnableToWrite;
    case OpenOutcome::Opened:
      break;
  }
  return {};
}

}  // namespace tavrin
