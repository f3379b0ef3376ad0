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

LoadOutcome LoadIn(const Folder& folder, const std::u16string& name, SpectrumRecord& record) {
  File file;
  std::error_code why;
  if (!file.OpenForRead(folder, name, why)) return LoadOutcome::CannotOpen;
  return LoadSpectrumFile(file, record);
}

}  // namespace

OpenResult OpenSpectrumFile(const std::u16string& path, SpectrumRecord& record, const OpenRequest& request,
                            const LoadedFn& loaded, const SpectrumOpener& open) {
  // With a text file to write, the spectrum's folder is looked up once: the
  // spectrum is read in it and the text file made in it, so whoever can
  // change the path meanwhile cannot send the text file elsewhere.
  const bool inFolder = request.convert && !open;
  Folder folder;
  std::u16string name;
  if (inFolder) {
    std::u16string folderPath;
    SplitPath(path, folderPath, name);
    std::error_code why;
    if (!folder.Open(folderPath, why)) return {OpenOutcome::CannotOpen, {}};
  }
  switch (inFolder ? LoadIn(folder, name, record) : Load(path, record, open)) {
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
  const WriteOutcome written =
      inFolder ? WriteConversionFile(folder, name, duration, listing) : WriteConversionFile(path, duration, listing);
  const OpenOutcome outcome = written == WriteOutcome::CannotCreate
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
