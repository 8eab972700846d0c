#include "server/store/LegacyProjectFile.h"

#include <algorithm>
#include <string_view>

namespace {
namespace legacy_project_file {

constexpr std::string_view kEndMark = "[End]";

// Appends a text field: the bytes, then NULs up to `width`; a longer text
// is cut to `width` and reported under `name`. A field ends at its first
// NUL for every reader, so a text holding one (a version text whose fill
// bytes became NULs) is written up to it: bytes after it would be saved
// but never read back.
void PutText(std::vector<uint8_t>& out, const std::string& whole, std::size_t width, const char* name,
             std::string& report)
{
    const std::string text = whole.substr(0, whole.find('\0'));
    const std::size_t kept = std::min(text.size(), width);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
    out.insert(out.end(), width - kept, 0);
    if (text.size() > width)
        report += std::string(name) + ": " + std::to_string(text.size()) + " bytes do not fit in " +
                  std::to_string(width) + "; the first " + std::to_string(width) + " are saved.\n";
}

// Appends a number right-aligned in `width` characters with blanks on the
// left; a number with more digits keeps its leading ones and is reported.
void PutNumber(std::vector<uint8_t>& out, uint32_t value, std::size_t width, const char* name, std::string& report)
{
    std::string digits = std::to_string(value);
    if (digits.size() > width) {
        report += std::string(name) + ": " + digits + " does not fit in " + std::to_string(width) +
                  (width == 1 ? " digit" : " digits") + "; " + digits.substr(0, width) + " is saved.\n";
        digits.resize(width);
    }
    out.insert(out.end(), width - digits.size(), ' ');
    out.insert(out.end(), digits.begin(), digits.end());
}

// Reads the fields of a byte span front to back and notes where it ends
// too soon.
class FieldReader {
public:
    FieldReader(std::span<const uint8_t> bytes, std::string& report) : bytes_(bytes), report_(report) {}

    std::size_t Remaining() const { return bytes_.size() - position_; }
    void StepBack(std::size_t n) { position_ -= std::min(n, position_); }

    // The next `n` bytes, or nothing (and a report) when fewer are left.
    std::optional<std::span<const uint8_t>> Take(std::size_t n, const char* name)
    {
        if (Remaining() < n) {
            report_ += "The file ends inside the field " + std::string(name) + " (offset " + std::to_string(position_) +
                       ", " + std::to_string(n) + " bytes, " + std::to_string(Remaining()) + " left).\n";
            return std::nullopt;
        }
        const auto field = bytes_.subspan(position_, n);
        position_ += n;
        return field;
    }

    bool Text(std::string& text, const char* name)
    {
        const auto field = Take(CLegacyProjectFile::kTextSize, name);
        if (!field)
            return false;
        const auto end = std::find(field->begin(), field->end(), uint8_t{0});
        text.assign(field->begin(), end);
        return true;
    }

    // Blanks, then at least one digit, up to the end of the field.
    bool Number(uint32_t& value, std::size_t width, const char* name)
    {
        const auto field = Take(width, name);
        if (!field)
            return false;
        std::size_t i = 0;
        while (i < width && (*field)[i] == ' ')
            ++i;
        uint32_t n = 0;
        const std::size_t first = i;
        for (; i < width && (*field)[i] >= '0' && (*field)[i] <= '9'; ++i)
            n = n * 10 + ((*field)[i] - '0');
        if (i == first || i != width) {
            report_ += "The field " + std::string(name) + " holds no number: \"" +
                       std::string(field->begin(), field->end()) + "\".\n";
            return false;
        }
        value = n;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    std::string& report_;
    std::size_t position_ = 0;
};

}  // namespace legacy_project_file
}  // namespace

std::vector<uint8_t> CLegacyProjectFile::Encode(std::string& report) const
{
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + blockImages.size() + kTrailerSize);
    legacy_project_file::PutText(out, versionText, kTextSize, "version text", report);
    for (const kdf::RatingKey& rating : kdf::kRatingKeys)
        legacy_project_file::PutNumber(out, header.*rating.field, kNumberSize, rating.key, report);
    legacy_project_file::PutNumber(out, shuntConfiguration, 1, "Shunt_Configuration", report);
    legacy_project_file::PutText(out, header.controlBoardName, kTextSize, "control-board name", report);
    legacy_project_file::PutText(out, header.powerBoardName, kTextSize, "power-board name", report);
    if (autoCommutation)
        out.insert(out.end(), autoCommutation->begin(), autoCommutation->end());
    else
        out.insert(out.end(), kAutoCommutationSize, 0);
    out.insert(out.end(), legacy_project_file::kEndMark.begin(), legacy_project_file::kEndMark.end());
    out.insert(out.end(), blockImages.begin(), blockImages.end());
    const FirmwareTexts texts = firmwareTexts.value_or(FirmwareTexts{});
    legacy_project_file::PutText(out, texts.bootLoader, kTextSize, "boot-loader version", report);
    legacy_project_file::PutText(out, texts.fpga, kTextSize, "FPGA version", report);
    legacy_project_file::PutText(out, texts.main, kTextSize, "firmware version", report);
    return out;
}

std::optional<std::string> CLegacyProjectFile::DecodeVersionText(std::span<const uint8_t> bytes)
{
    std::string report;
    std::string text;
    legacy_project_file::FieldReader reader(bytes, report);
    if (!reader.Text(text, "version text"))
        return std::nullopt;
    return text;
}

bool CLegacyProjectFile::Decode(std::span<const uint8_t> bytes, std::size_t imageSize, std::string& report)
{
    legacy_project_file::FieldReader reader(bytes, report);
    if (!reader.Text(versionText, "version text"))
        return false;
    for (const kdf::RatingKey& rating : kdf::kRatingKeys)
        if (!reader.Number(header.*rating.field, kNumberSize, rating.key))
            return false;
    if (!reader.Number(shuntConfiguration, 1, "Shunt_Configuration"))
        return false;
    // A file carries the external shunt as bit 1 of the configuration.
    header.externalShunt = static_cast<uint8_t>((shuntConfiguration >> 1) & 1);
    if (!reader.Text(header.controlBoardName, "control-board name") ||
        !reader.Text(header.powerBoardName, "power-board name"))
        return false;

    // Older files close the header right after the names.
    const auto mark = reader.Take(legacy_project_file::kEndMark.size(), "[End]");
    if (!mark)
        return false;
    if (std::string_view(reinterpret_cast<const char*>(mark->data()), mark->size()) == legacy_project_file::kEndMark) {
        autoCommutation.reset();
    } else {
        reader.StepBack(legacy_project_file::kEndMark.size());
        const auto record = reader.Take(kAutoCommutationSize, "auto-commutation record");
        if (!record)
            return false;
        autoCommutation.emplace();
        std::copy(record->begin(), record->end(), autoCommutation->begin());
        // The mark that closes a header with the record is not compared.
        if (!reader.Take(legacy_project_file::kEndMark.size(), "[End]"))
            return false;
    }

    const auto images = reader.Take(imageSize, "block images");
    if (!images)
        return false;
    blockImages.assign(images->begin(), images->end());

    firmwareTexts.reset();
    if (reader.Remaining() == 0)
        return true;
    FirmwareTexts texts;
    if (!reader.Text(texts.bootLoader, "boot-loader version") || !reader.Text(texts.fpga, "FPGA version") ||
        !reader.Text(texts.main, "firmware version"))
        return false;
    firmwareTexts = std::move(texts);
    return true;
}
