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

LoadOutcome LoadIn(const Folder& folder, const std::u16string& name, SpectrumRecord& record, OpenResult& facts) {
  File file;
  std::error_code why;
  if (!file.OpenForRead(folder, name, why)) return LoadOutcome::CannotOpen;
  facts.length = file.GetLength();
  facts.modified = file.ModificationTime();
  return LoadSpectrumFile(file, record);
}

}  // namespace

OpenResult OpenSpectrumFile(const std::u16string& path, SpectrumRecord& record, const OpenRequest& request,
                            const LoadedFn& loaded, const SpectrumOpener& open) {
  // With a text file to write, the spectrum's folder is looked up once: the
  // spectrum is read in it and the text file made in it, so whoever can
  // change the path meanwhile cannot send the text file elsewhere.
  OpenResult result{};
  result.outcome = OpenOutcome::CannotOpen;
  const bool inFolder = request.convert && !open;
  Folder folder;
  std::u16string name;
  if (inFolder) {
    std::u16string folderPath;
    SplitPath(path, folderPath, name);
    std::error_code why;
    if (!folder.Open(folderPath, why)) return result;
  }
  switch (inFolder ? LoadIn(folder, name, record, result) : Load(path, record, open, result)) {
    case LoadOutcome::CannotOpen:
      result.outcome = OpenOutcome::CannotOpen;
      return result;
    case LoadOutcome::WrongLength:
      result.outcome = OpenOutcome::WrongLength;
      return result;
    case LoadOutcome::Loaded:
      result.outcome = OpenOutcome::Opened;
      break;
  }
  const std::u16string listing =
      request.convert || request.listing ? FormatRawListing(record.words) : std::u16string();
  if (loaded) loaded(record, listing);
  if (!request.convert) return result;
  const std::int32_t duration = record.words[0];
  const WriteOutcome written =
      inFolder ? WriteConversionFile(folder, name, duration, listing) : WriteConversionFile(path, duration, listing);
  if (written == WriteOutcome::CannotCreate) result.outcome = OpenOutcome::CannotWrite;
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
