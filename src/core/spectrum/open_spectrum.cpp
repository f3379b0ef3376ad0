#include "tavrin/open_spectrum.h"

#include "tavrin/conversion.h"
#include "tavrin/messages.h"

namespace tavrin {

namespace {

LoadOutcome Load(const std::u16string& path, SpectrumRecord& record, const SpectrumOpener& open, OpenResult& facts) {
  File own;
  std::unique_ptr<ReadableFile> given;
  ReadableFile* file = nullptr;
  if (open) {
    given = open(path);
    file = given.get();
  } else if (own.OpenForRead(path)) {
    file = &own;
  }
  if (file == nullptr) return LoadOutcome::CannotOpen;
  facts.length = file->GetLength();
  facts.modified = file->ModificationTime();
  return LoadSpectrumFile(*file, record);
}

}  // namespace

OpenResult OpenSpectrumFile(const std::u16string& path, SpectrumRecord& record, const OpenRequest& request,
                            const LoadedFn& loaded, const SpectrumOpener& open) {
  OpenResult result{};
  result.outcome = OpenOutcome::Opened;
  switch (Load(path, record, open, result)) {
    case LoadOutcome::CannotOpen:
      result.outcome = OpenOutcome::CannotOpen;
      return result;
    case LoadOutcome::WrongLength:
      result.outcome = OpenOutcome::WrongLength;
      return result;
    case LoadOutcome::Loaded:
      break;
  }
  const std::u16string listing =
      request.convert || request.listing ? FormatRawListing(record.words) : std::u16string();
  if (loaded) loaded(record, listing);
  if (!request.convert) return result;
  const std::int32_t duration = record.words[0];
  if (WriteConversionFile(path, duration, listing) == WriteOutcome::CannotCreate) {
    result.outcome = OpenOutcome::CannotWrite;
  }
  result.textFile = ConversionFileName(path, duration);
  return result;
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
