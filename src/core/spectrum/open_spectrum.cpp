#include "tavrin/open_spectrum.h"

#include "tavrin/conversion.h"
#include "tavrin/messages.h"

namespace tavrin {

namespace {

// The facts of an open file, from the one look the open took.
void NoteFacts(ReadableFile& file, OpenResult& facts) {
  facts.length = file.GetLength();
  facts.modified = file.ModificationTime();
}

// Opens `path` with `open`, or with the file layer when there is none, and
// reads it with `read`.
template <typename Read>
LoadOutcome ReadOpened(const std::u16string& path, const SpectrumOpener& open, OpenResult& facts, const Read& read) {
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
  NoteFacts(*file, facts);
  return read(*file);
}

LoadOutcome LoadIn(const Folder& folder, const std::u16string& name, SpectrumRecord& record, OpenResult& facts) {
  File file;
  std::error_code why;
  if (!file.OpenForRead(folder, name, why)) return LoadOutcome::CannotOpen;
  NoteFacts(file, facts);
  return LoadSpectrumFile(file, record);
}

OpenOutcome OutcomeOf(LoadOutcome loaded) {
  switch (loaded) {
    case LoadOutcome::CannotOpen:
      return OpenOutcome::CannotOpen;
    case LoadOutcome::WrongLength:
      return OpenOutcome::WrongLength;
    case LoadOutcome::Loaded:
      break;
  }
  return OpenOutcome::Opened;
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
  result.outcome = OutcomeOf(
      inFolder ? LoadIn(folder, name, record, result)
               : ReadOpened(path, open, result, [&record](ReadableFile& file) { return LoadSpectrumFile(file, record); }));
  if (result.outcome != OpenOutcome::Opened) return result;
  const std::u16string listing =
      request.convert || request.listing ? FormatRawListing(record.words) : std::u16string();
  if (loaded) loaded(record, listing);
  if (!request.convert) return result;
  const std::int32_t duration = record.words[0];
  result.textFile = ConversionFileName(path, duration);
  if (request.check) {
    if (std::optional<std::string> refusal = request.check(result.textFile)) {
      result.outcome = OpenOutcome::CannotWrite;
      result.notWritten = std::move(*refusal);
      return result;
    }
  }
  std::error_code why;
  const WriteOutcome written = inFolder ? WriteConversionFile(folder, name, duration, listing, why)
                                        : WriteConversionFile(path, duration, listing, why);
  if (written == WriteOutcome::CannotCreate) {
    result.outcome = OpenOutcome::CannotWrite;
    if (why) result.notWritten = why.message();
  }
  return result;
}

OpenResult ReadSpectrumFile(const std::u16string& path, SpectrumFileBytes& bytes, const SpectrumOpener& open) {
  OpenResult result{};
  result.outcome = OutcomeOf(
      ReadOpened(path, open, result, [&bytes](ReadableFile& file) { return ReadSpectrumBytes(file, bytes); }));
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

std::u16string OpenMessage(const OpenResult& result) {
  if (result.outcome == OpenOutcome::WrongLength) return messages::WrongLength(result.length);
  return std::u16string(OpenMessage(result.outcome));
}

}  // namespace tavrin
