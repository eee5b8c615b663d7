// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlanFile.h"

#include "AtomicFile.h"
#include "ImageTypes.h"
#include "JsonNames.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <numeric>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The version that PlanHeaderLine() writes first in every header; ParsePlanHeader() refuses a plan
// whose header names any other version.
constexpr int kPlanVersion = 1;
// 1 << 20 is 1,048,576 bytes, the "1 MiB" named in readLines() reasons; one longer line makes the
// whole file unusable, not just that line.
constexpr size_t kMaxLine = 1 << 20;

// Callers that do not want the text pass a null `reason`, and the text is then dropped.
void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

// A name of the plan or its records (see JsonNames.h); never empty.
bool getName(const QJsonObject& object, const QString& key, std::filesystem::path& path)
{
    return GetJsonName(object, key, path) && !path.empty();
}

// Reads a whole number in [low, high]; a missing key or a value that is not a JSON number fails.
// toInteger() falls back to low - 1 when the value does not fit 64 bits, so that value fails the
// range check. This is why callers with no lower bound pass INT64_MIN + 1: low - 1 must not
// overflow.
bool getInteger(
    const QJsonObject& object, const QString& key, int64_t low, int64_t high, int64_t& value)
{
    const QJsonValue found = object.value(key);
    if (!found.isDouble())
        return false;
    const double number = found.toDouble();
    // Whole numbers only; the integer read keeps all 64 bits where the double would not.
    if (number != std::floor(number))
        return false;
    value = found.toInteger(low - 1);
    return value >= low && value <= high;
}

// Only a JSON object is accepted; a syntax error, an array or a bare value all give nullopt.
std::optional<QJsonObject> parseObject(std::string_view line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(line.data(), static_cast<qsizetype>(line.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::string compact(const QJsonObject& object)
{
    // Compact output holds no newline (newlines inside strings are escaped), so each object fits
    // on one line of the line-based plan and record files.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Writes the keys that HeaderFields::sizeControls() reads back. A resolution that is turned off is
// written as 0, and a 0 reads back as off, so an enabled resolution of 0 does not survive the
// round trip.
QJsonObject sizeControls(const ConversionControlsSnapshot& c)
{
    QJsonObject out;
    out.insert("scale", c.currentScaleOption);
    out.insert("width", c.widthValue);
    out.insert("height", c.heightValue);
    out.insert("resample", c.resample);
    out.insert("upsample", c.upsample);
    out.insert("unit", c.sizeFormatType);
    out.insert("sharpen", c.sharpen);
    out.insert("resolution", static_cast<qint64>(c.resolutionOn ? c.resolutionValue : 0));
    return out;
}

// Reads the fields of a plan's header, each checked against what a plan made by this program
// holds. The first field that is missing or out of its range gives the reason, by its name
// ("size.unit", "variants[2].format"); after that every read gives a zero value.
class HeaderFields {
public:
    // `reason` is shared by reference with the nested readers that sizeControls() makes, so the
    // first failure at any depth stops every read that follows. `name` is the prefix put before
    // each key in reasons.
    HeaderFields(const QJsonObject& object, std::string name, std::string& reason)
        : m_object(object)
        , m_name(std::move(name))
        , m_reason(reason)
    {
    }

    // True until the first refusal; each reader checks this first and then returns a zero value.
    bool ok() const { return m_reason.empty(); }

    // For example, "entries" read with low 0: a value of 1e30 makes toInteger() return -1, which
    // is below low, so the reason reads "outside 0 to 9223372036854775807".
    int64_t integer(const char* key, int64_t low, int64_t high)
    {
        const QJsonValue found = m_object.value(QLatin1String(key));
        // Whole numbers only; the integer read keeps all 64 bits where the double would not.
        if (!ok() || !present(key, found.isDouble()))
            return 0;
        const int64_t value = found.toInteger(low - 1);
        if (found.toDouble() != std::floor(found.toDouble()) || value < low || value > high)
            refuse(key, found, std::to_string(low), std::to_string(high));
        return ok() ? value : 0;
    }

    // The bounds are also given as text so that reasons print them as written ("0", "1") rather
    // than in std::to_string's "0.000000" form.
    double number(
        const char* key, double low, double high, const char* lowText, const char* highText)
    {
        const QJsonValue found = m_object.value(QLatin1String(key));
        if (!ok() || !present(key, found.isDouble()))
            return 0.0;
        const double value = found.toDouble();
        if (!std::isfinite(value) || value < low || value > high)
            refuse(key, found, lowText, highText);
        return ok() ? value : 0.0;
    }

    // A missing key or a value that is not a boolean is refused; it does not count as false.
    bool boolean(const char* key)
    {
        const QJsonValue found = m_object.value(QLatin1String(key));
        return ok() && present(key, found.isBool()) && found.toBool();
    }

    // The source's own format (0), or one this program writes when asked for it.
    int32_t format(const char* key)
    {
        const QJsonValue found = m_object.value(QLatin1String(key));
        if (!ok() || !present(key, found.isDouble()))
            return 0;
        // The range is checked against int32 before the cast, so a large number cannot wrap into a
        // valid format code.
        const int64_t value = found.toInteger(-1);
        if (found.toDouble() != std::floor(found.toDouble()) || value < INT32_MIN
            || value > INT32_MAX
            || (value != kImageTypeSameAsSource && !IsChoosableOutputType(int32_t(value)))) {
            m_reason = "its header's \"" + field(key) + "\" is " + JsonText(found)
                + ", which is no format this program writes";
            return 0;
        }
        return int32_t(value);
    }

    // On failure this returns an empty object; every read from it then returns zero, because the
    // shared reason is already set.
    QJsonObject object(const char* key)
    {
        const QJsonValue found = m_object.value(QLatin1String(key));
        return ok() && present(key, found.isObject()) ? found.toObject() : QJsonObject();
    }

    // A width or height: a number, above 0 where the scale uses it.
    double size(const char* key, bool used)
    {
        const QJsonValue found = m_object.value(QLatin1String(key));
        if (!ok() || !present(key, found.isDouble()))
            return 0.0;
        const double value = found.toDouble();
        if (!std::isfinite(value) || value < 0.0 || (used && value == 0.0)) {
            m_reason = "its header's \"" + field(key) + "\" is " + JsonText(found)
                + ", not a size above 0";
            return 0.0;
        }
        return value;
    }

    // The size options of the header or of one of its sizes.
    void sizeControls(const char* key, ConversionControlsSnapshot& c)
    {
        // The nested reader's prefix makes reasons read "size.unit" for the header, or
        // "variants[2].size.unit" for a variant.
        HeaderFields size(object(key), field(key) + ".", m_reason);
        // The scale is read first because the width and height checks depend on which of them it
        // uses.
        c.currentScaleOption = int32_t(size.integer("scale", kScaleFitWidth, kScaleCoverCrop));
        c.widthValue = size.size("width", c.currentScaleOption != kScaleFitHeight);
        c.heightValue = size.size("height", c.currentScaleOption != kScaleFitWidth);
        c.sizeFormatType = int32_t(size.integer("unit", kUnitPercent, kUnitPoints));
        c.resolutionValue = size.integer("resolution", 0, kMaxOutputResolution);
        // Any resolution above 0 turns on both flags; 0 turns both off.
        c.resolutionEnabled = c.resolutionOn = c.resolutionValue > 0;
        c.resample = size.boolean("resample");
        c.upsample = size.boolean("upsample");
        c.sharpen = size.boolean("sharpen");
    }

private:
    std::string field(const char* key) const { return m_name + key; }

    // Writes the "no usable" reason when the key is missing or holds the wrong JSON kind.
    bool present(const char* key, bool ofItsKind)
    {
        if (!ofItsKind)
            m_reason = "its header has no usable \"" + field(key) + "\"";
        return ofItsKind;
    }

    void refuse(
        const char* key, const QJsonValue& found, const std::string& low, const std::string& high)
    {
        m_reason = "its header's \"" + field(key) + "\" is " + JsonText(found) + ", outside " + low
            + " to " + high;
    }

    // A copy of the object being read. `m_reason` is a reference, so the string behind it must
    // outlive this reader.
    const QJsonObject m_object;
    const std::string m_name;
    // For nested readers this is the parent's reason string.
    std::string& m_reason;
};

// The file name of an output as this program makes them: not hidden, with the extension of a
// format it writes. A hand-edited plan cannot name ".bashrc" or "authorized_keys".
bool isImageName(const std::filesystem::path& path)
{
    // A path ending in a separator has an empty file name and is refused, as is any hidden name.
    const std::string name = path.filename().string();
    if (name.empty() || name.front() == '.')
        return false;
    // Names that the extension lookup does not map to a type are still accepted when their type
    // identifier is that of AVIF or JPEG XL.
    if (ImageTypeForSourceURL(path) != kImageTypeSameAsSource)
        return true;
    const std::string identifier = TypeIdentifierForPath(path);
    return !identifier.empty()
        && (identifier == TypeIdentifierForImageType(kImageTypeAVIF)
            || identifier == TypeIdentifierForImageType(kImageTypeJPEGXL));
}

// Reads `file` line by line, each line up to kMaxLine bytes. `line` is called with each line
// and whether it ended with a newline; it returns false to stop. The reasons of this function
// name no file ("it cannot be opened: ..."): the caller says which file it is.
template <typename OnLine>
bool readLines(const std::filesystem::path& file, OnLine line, std::string* reason)
{
    // Binary mode keeps bytes as they are, so '\r' stays part of a line. The open's errno feeds
    // the reason.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        setReason(reason, std::string("it cannot be opened: ") + std::strerror(errno));
        return false;
    }
    // For example, "a\nb" gives ("a", ended, 1) and then ("b", not ended, 2). "a\n" gives only
    // ("a", ended, 1). An empty file gives no call at all.
    std::string text;
    uint64_t number = 0;
    for (;;) {
        text.clear();
        bool ended = false;
        char c = 0;
        while (in.get(c)) {
            if (c == '\n') {
                ended = true;
                break;
            }
            // The check comes before the append, so a line of exactly kMaxLine bytes is accepted
            // and one byte more is refused.
            if (text.size() >= kMaxLine) {
                setReason(reason, "line " + std::to_string(number + 1) + " is longer than 1 MiB");
                return false;
            }
            text += c;
        }
        // End of input with nothing gathered: there is no further line. Only a trailing
        // unterminated fragment reaches `line` with `ended` false.
        if (!ended && text.empty())
            break;
        ++number;
        if (!line(text, ended, number))
            return false;
        if (!ended)
            break;
    }
    // Reaching the end sets eof and fail, which is expected; only bad() means the read itself
    // broke off.
    if (in.bad()) {
        setReason(reason, "it cannot be read to its end");
        return false;
    }
    return true;
}

// Whether the destination of `header`, where links lead, is still one that a plan may write
// into: "/home/me/web" may be a link to "/etc".
bool destinationLeadsNowhereElse(const PlanHeader& header, std::string& why)
{
    // weakly_canonical resolves the links along the part of the path that exists and keeps the
    // rest as written.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(header.destination, ec);
    // If the path cannot be resolved, the destination is left as ParsePlanHeader() already
    // accepted it by its text.
    if (ec || PlanDestinationRefusal(real).empty())
        return true;
    why = "its destination " + header.destination.string() + " leads through links to "
        + real.string() + ", the root folder or a folder of the system, where a plan never writes";
    return false;
}

// The folder that holds the plan `file`.
std::filesystem::path planFolder(const std::filesystem::path& file)
{
    // A bare "plan.jsonl" has no parent, so its folder is ".". Temporary files are made there,
    // beside the plan.
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

} // namespace

std::optional<Shard> ParseShard(std::string_view text)
{
    // Reads "K/N". For example, "2/4" gives {2, 4}; "0/4", "5/4", "1/0" and "2/4x" are refused.
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    // The whole of `digits` must be consumed; a number too large for 64 bits gives
    // result_out_of_range and is refused.
    auto whole = [](std::string_view digits) -> std::optional<uint64_t> {
        uint64_t value = 0;
        if (digits.empty() || digits[0] < '0' || digits[0] > '9')
            return std::nullopt;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        return value;
    };
    const auto index = whole(text.substr(0, slash));
    const auto count = whole(text.substr(slash + 1));
    if (!index || !count || *count < 1 || *count > kMaxShards || *index < 1 || *index > *count)
        return std::nullopt;
    return Shard { *index, *count };
}

// Decides lexically, without touching the disk. `path` must be absolute with no "." or ".." part,
// and strictly below `folder`. For example, "/dest/a.png" is below "/dest", but "/dest" itself and
// "/destx/a.png" are not, because parts are compared whole.
bool IsBelowFolder(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    if (!path.is_absolute())
        return false;
    for (const auto& part : path) {
        if (part == "." || part == "..")
            return false;
    }
    auto inner = path.begin();
    for (const auto& part : folder.lexically_normal()) {
        if (part.empty())
            continue; // the trailing separator of "/dest/"
        if (inner == path.end() || *inner != part)
            return false;
        ++inner;
    }
    return inner != path.end();
}

std::string PlanDestinationRefusal(const std::filesystem::path& destination)
{
    static const char* const kSystemFolders[] = { "/bin", "/boot", "/dev", "/etc", "/lib", "/lib32",
        "/lib64", "/libx32", "/proc", "/sbin", "/sys", "/usr" };
    const std::filesystem::path folder = destination.lexically_normal();
    // "/" normalised has no relative part, so the root counts as a system folder.
    bool system = !folder.has_relative_path(); // the root folder
    for (const char* top : kSystemFolders) {
        // For example, "/usr/local/out" is below "/usr" and is refused; "/usrdata" is not below it
        // and passes.
        system = system || folder == top || IsBelowFolder(folder, top);
    }
    if (!system)
        return {};
    return "its destination " + destination.string()
        + " is the root folder or a folder of the system (/bin, /boot, /dev, /etc, /lib, /proc, "
          "/sbin, /sys, /usr and below), where a plan never writes";
}

// stat() follows links, so the stamp is that of the file a link leads to. For example, an mtime of
// 3 s and 500 ns gives 3000000500.
bool SourceStamp(const std::filesystem::path& file, uint64_t& size, int64_t& modifiedNs)
{
    struct stat status { };
    if (::stat(file.c_str(), &status) != 0)
        return false;
    size = static_cast<uint64_t>(status.st_size);
    modifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000LL
        + static_cast<int64_t>(status.st_mtim.tv_nsec);
    return true;
}

// The header as one compact JSON line; ParsePlanHeader() reads back each key written here.
std::string PlanHeaderLine(const PlanHeader& header)
{
    const ConversionControlsSnapshot& c = header.controls;
    QJsonObject out;
    PutJsonName(out, "destination", header.destination);
    out.insert("entries", static_cast<qint64>(header.entries));
    out.insert("format", c.outputType);
    out.insert("quality", c.qualitySliderValue);
    out.insert("metadata", c.preserveMetadata);
    out.insert("remove_personal_data", c.removePersonalData);
    out.insert("max_file_bytes", static_cast<qint64>(c.maxFileBytes));
    out.insert("shrink_to_fit", c.shrinkToFitFileBytes);
    out.insert("copy_unchanged", c.copyUnchanged);
    out.insert("never_larger", c.neverLarger);
    out.insert("size", sizeControls(c));
    out.insert("overwrite", header.overwrite);
    out.insert("keep_dates", header.keepDates);
    QJsonArray variants;
    for (const SizeVariant& variant : header.variants) {
        QJsonObject v;
        v.insert("name", QString::fromStdString(variant.name));
        v.insert("size", sizeControls(variant.controls));
        if (variant.outputType)
            v.insert("format", *variant.outputType);
        PutJsonName(v, "folder", variant.subfolder);
        v.insert("suffix", QString::fromStdString(variant.suffix));
        variants.append(v);
    }
    out.insert("variants", variants);
    // The version comes first, so that the kind of file shows in its first bytes.
    const std::string rest = compact(out);
    // QJsonObject keeps its keys in sorted order, so the version is spliced in by hand. The
    // leading "{" of `rest` is dropped: "{\"copy_unchanged\":...}" becomes
    // "{\"kestrane_plan\":1,\"copy_unchanged\":...}". `out` always has keys, so no empty "{,}" can
    // arise.
    return "{\"kestrane_plan\":" + std::to_string(kPlanVersion) + "," + rest.substr(1);
}

bool ParsePlanHeader(std::string_view line, PlanHeader& header, std::string* reason)
{
    // Reset first, so a failed parse never leaves part of an earlier header behind.
    header = PlanHeader {};
    const auto object = parseObject(line);
    if (!object || !object->value("kestrane_plan").isDouble()) {
        setReason(reason, "it is not a plan (its first line is not a plan's header)");
        return false;
    }
    // A version that is not a whole number reads as 0 here and is refused as version 0.
    if (object->value("kestrane_plan").toInteger() != kPlanVersion) {
        setReason(reason,
            "it is a plan of version " + std::to_string(object->value("kestrane_plan").toInteger())
                + ", this program reads version " + std::to_string(kPlanVersion));
        return false;
    }
    ConversionControlsSnapshot& c = header.controls;
    std::string why;
    // Every reason from `fields` lands in `why`, and is handed on only once all header fields have
    // been read.
    HeaderFields fields(*object, "", why);
    // The destination must be absolute: outputs are later checked lexically to lie below it.
    if (!getName(*object, "destination", header.destination) || !header.destination.is_absolute()) {
        setReason(reason, "its header has no usable \"destination\"");
        return false;
    }
    // "/data/out/.." is "/data": outputs are checked against what the destination names.
    header.destination = header.destination.lexically_normal();
    // "/data/out/" normalises to "/data/out/" with an empty file name; taking its parent gives
    // "/data/out". The root "/" has no relative part and is kept.
    if (!header.destination.has_filename() && header.destination.has_relative_path())
        header.destination = header.destination.parent_path();
    if (const std::string refusal = PlanDestinationRefusal(header.destination); !refusal.empty()) {
        setReason(reason, refusal);
        return false;
    }
    // Each later read returns zero once one has failed, so this sequence needs no early returns;
    // only the first failure's reason is kept.
    header.entries = static_cast<uint64_t>(fields.integer("entries", 0, INT64_MAX));
    c.outputType = fields.format("format");
    c.qualitySliderValue = fields.number("quality", 0.0, 1.0, "0", "1");
    c.preserveMetadata = fields.boolean("metadata");
    c.removePersonalData = fields.boolean("remove_personal_data");
    c.maxFileBytes = static_cast<uint64_t>(fields.integer("max_file_bytes", 0, INT64_MAX));
    c.shrinkToFitFileBytes = fields.boolean("shrink_to_fit");
    c.copyUnchanged = fields.boolean("copy_unchanged");
    c.neverLarger = fields.boolean("never_larger");
    fields.sizeControls("size", c);
    header.overwrite = fields.boolean("overwrite");
    header.keepDates = fields.boolean("keep_dates");
    // "variants" is checked only when everything before it passed, so the first reason stays the
    // one reported.
    if (fields.ok() && !object->value("variants").isArray())
        why = "its header has no usable \"variants\"";
    if (!fields.ok()) {
        setReason(reason, why);
        return false;
    }
    const QJsonArray variants = object->value("variants").toArray();
    for (qsizetype i = 0; i < variants.size(); ++i) {
        // toObject() on a value that is not an object gives an empty object; that value is refused
        // just below.
        const QJsonObject v = variants[i].toObject();
        SizeVariant variant;
        // `why` is still empty here, since the header fields all passed; each variant's reasons
        // carry its index.
        HeaderFields size(v, "variants[" + std::to_string(i) + "].", why);
        if (!variants[i].isObject() || !v.value("name").isString()
            || !v.value("suffix").isString()) {
            setReason(reason, "a size of its header is damaged");
            return false;
        }
        size.sizeControls("size", variant.controls);
        // A variant without "format" leaves `outputType` unset.
        if (v.contains("format"))
            variant.outputType = size.format("format");
        if (!size.ok()) {
            setReason(reason, why);
            return false;
        }
        variant.name = v.value("name").toString().toStdString();
        variant.suffix = v.value("suffix").toString().toStdString();
        // An empty or missing "folder" means the variant has no subfolder; a non-empty one must be
        // a usable name.
        if (v.contains("folder") && !v.value("folder").toString().isEmpty()
            && !getName(v, "folder", variant.subfolder)) {
            setReason(reason, "a size of its header is damaged");
            return false;
        }
        header.variants.push_back(std::move(variant));
    }
    // Checks that concern the variants together; any text it returns is the reason for refusal.
    if (const std::string refusal = CheckSizeVariants(header.variants); !refusal.empty()) {
        setReason(reason, refusal);
        return false;
    }
    return true;
}

// Optional keys are written only when set; ParsePlanEntry() reads an absent one as empty or false.
std::string PlanEntryLine(const PlanEntry& entry)
{
    QJsonObject out;
    out.insert("position", static_cast<qint64>(entry.position));
    PutJsonName(out, "source", entry.source);
    out.insert("source_size", static_cast<qint64>(entry.size));
    out.insert("source_mtime_ns", static_cast<qint64>(entry.modifiedNs));
    QJsonArray outputs;
    for (const PlannedFile& file : entry.outputs) {
        QJsonObject o;
        PutJsonName(o, "file", file.path);
        if (!file.variant.empty())
            o.insert("size", QString::fromStdString(file.variant));
        if (file.replacesSource)
            o.insert("replaces_source", true);
        if (file.superseded)
            o.insert("superseded", true);
        outputs.append(o);
    }
    out.insert("outputs", outputs);
    return compact(out);
}

bool ParsePlanEntry(
    std::string_view line, const PlanHeader& header, PlanEntry& entry, std::string* reason)
{
    // Reset first, so a refused line leaves no partial entry.
    entry = PlanEntry {};
    const auto object = parseObject(line);
    int64_t position = 0;
    int64_t size = 0;
    // Positions count from 1. The mtime's lower bound is INT64_MIN + 1 so that getInteger()'s low
    // - 1 does not overflow.
    if (!object || !getInteger(*object, "position", 1, INT64_MAX, position)
        || !getName(*object, "source", entry.source) || !entry.source.is_absolute()
        || !getInteger(*object, "source_size", 0, INT64_MAX, size)
        || !getInteger(*object, "source_mtime_ns", INT64_MIN + 1, INT64_MAX, entry.modifiedNs)
        || !object->value("outputs").isArray()) {
        setReason(reason, "the entry is damaged or incomplete");
        return false;
    }
    entry.position = static_cast<uint64_t>(position);
    entry.size = static_cast<uint64_t>(size);
    const QJsonArray outputs = object->value("outputs").toArray();
    // One output for each size variant, or exactly one when the plan has no variants.
    const size_t expected = std::max<size_t>(header.variants.size(), 1);
    if (static_cast<size_t>(outputs.size()) != expected) {
        setReason(reason,
            "the entry has " + std::to_string(outputs.size()) + " outputs where the plan has "
                + std::to_string(expected));
        return false;
    }
    for (const QJsonValue& value : outputs) {
        const QJsonObject o = value.toObject();
        PlannedFile file;
        if (!value.isObject() || !getName(o, "file", file.path)) {
            setReason(reason, "an output of the entry is damaged");
            return false;
        }
        // The output names are checked at read time, so an edited plan cannot point outside its
        // destination.
        if (!IsBelowFolder(file.path, header.destination)) {
            setReason(reason,
                "the output " + file.path.string() + " is not below the plan's destination "
                    + header.destination.string());
            return false;
        }
        if (!isImageName(file.path)) {
            setReason(reason,
                "the output " + file.path.string()
                    + " is not an image's name: it is hidden or has no extension of a format "
                      "this program writes");
            return false;
        }
        // An absent "size" reads as an empty string, the value that PlanEntryLine() leaves out.
        file.variant = o.value("size").toString().toStdString();
        file.replacesSource = o.value("replaces_source").toBool();
        file.superseded = o.value("superseded").toBool();
        entry.outputs.push_back(std::move(file));
    }
    return true;
}

// lstat() is used, so even a link in place of the done folder counts as an earlier plan's records.
// Making and removing a probe file checks that the plan's folder is writable before any work is
// done.
bool CanWritePlan(const std::filesystem::path& file, std::string* reason)
{
    struct stat status { };
    const std::filesystem::path done = DoneFolder(file);
    if (::lstat(done.c_str(), &status) == 0) {
        setReason(reason,
            done.string()
                + " holds the records of an earlier plan of this name: remove it, or write the "
                  "plan under another name");
        return false;
    }
    const std::filesystem::path folder = planFolder(file);
    std::filesystem::path probe;
    if (!CreateTemporaryFile(folder, probe, reason))
        return false;
    ::unlink(probe.c_str());
    return true;
}

// The plan is written in full into a temporary file beside it, synced, and then put in place, so
// readers see either the old file or the whole new plan.
bool WritePlan(const std::filesystem::path& file, const PlanHeader& header,
    const std::vector<PlanEntry>& entries, std::string* reason)
{
    const std::filesystem::path folder = planFolder(file);
    std::filesystem::path temporary;
    TemporaryFileLock lock;
    if (!CreateTemporaryFile(folder, temporary, reason, {}, &lock))
        return false;
    bool ok = true;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The header's count is set from the entries actually written, which ReadPlan() checks
        // line by line.
        PlanHeader counted = header;
        counted.entries = entries.size();
        out << PlanHeaderLine(counted) << '\n';
        for (const PlanEntry& entry : entries)
            out << PlanEntryLine(entry) << '\n';
        out.flush();
        ok = static_cast<bool>(out);
    }
    if (ok) {
        const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        // The data reaches the disk before the replacement, so a crash cannot leave the new name
        // on an empty or partial file.
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    if (!ok) {
        setReason(reason, "cannot write " + temporary.string() + ": " + std::strerror(errno));
    } else {
        ok = ReplaceWithTemporaryFile(temporary, file, reason);
    }
    // On any failure the temporary file is removed; the previous plan, if any, stays in place.
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
    }
    return ok;
}

// Reads the header and only the entries of `shard`; every line is still checked in order and
// counted. On failure `entries` is emptied and the reason names the plan.
bool ReadPlan(const std::filesystem::path& file, const Shard& shard, PlanHeader& header,
    std::vector<PlanEntry>& entries, std::string* reason)
{
    entries.clear();
    std::string why;
    uint64_t lines = 0;
    bool headerRead = false;
    // One complete line of the plan: false, with `why`, when the line is at fault.
    const auto take = [&](const std::string& line, uint64_t number) {
        if (!headerRead) {
            headerRead = true;
            return ParsePlanHeader(line, header, &why) && destinationLeadsNowhereElse(header, why);
        }
        if (number - 1 > header.entries) {
            why = "it holds more entries than its header says";
            return false;
        }
        // Only the lines of the share are read in full.
        if (!shard.holds(number - 1)) {
            return true;
        }
        PlanEntry entry;
        if (!ParsePlanEntry(line, header, entry, &why))
            return false;
        // Entries must sit in order, so a reordered or duplicated line is refused.
        if (entry.position != number - 1) {
            why = "the entry is in position " + std::to_string(entry.position) + " where "
                + std::to_string(number - 1) + " was due";
            return false;
        }
        entries.push_back(std::move(entry));
        return true;
    };
    // 0 means the failure came from readLines() or from the counts checked after the read, not
    // from one particular line.
    uint64_t faultyLine = 0;
    const bool read = readLines(
        file,
        [&](const std::string& line, bool ended, uint64_t number) {
            lines = number;
            // A last line without a newline is refused, because it may be a write that was broken
            // off.
            if (!ended) {
                why = "it is cut short (its last line is incomplete)";
                return false;
            }
            if (!take(line, number)) {
                faultyLine = number;
                return false;
            }
            return true;
        },
        &why);
    // For example, "entries": 3 with the header and two entry lines gives lines = 3 and the reason
    // "2 of 3 entries".
    if (read && !headerRead)
        why = "it is empty";
    else if (read && lines - 1 != header.entries)
        why = "it is cut short: " + std::to_string(lines - 1) + " of "
            + std::to_string(header.entries) + " entries";
    else if (read)
        return true;
    if (reason) {
        *reason = "the plan " + file.string() + " cannot be used: ";
        // The reasons of readLines() say their line themselves.
        *reason += faultyLine > 0 ? "line " + std::to_string(faultyLine) + ": " + why : why;
    }
    // A partial list is never returned.
    entries.clear();
    return false;
}

// For example, "plan.jsonl" has its records in "plan.jsonl.done".
std::filesystem::path DoneFolder(const std::filesystem::path& plan)
{
    std::filesystem::path folder = plan;
    folder += ".done";
    return folder;
}

std::filesystem::path DoneFile(const std::filesystem::path& plan, const Shard& shard)
{
    // For example, shard 2/4 writes "plan.jsonl.done/2-of-4"; ParseDoneFileName() reads that name
    // back.
    return DoneFolder(plan) / (std::to_string(shard.index) + "-of-" + std::to_string(shard.count));
}

std::string DoneLine(const DoneRecord& record)
{
    QJsonObject out;
    PutJsonName(out, "output", record.output);
    out.insert("bytes", static_cast<qint64>(record.size));
    out.insert("sha256", QString::fromStdString(record.sha256));
    return compact(out);
}

bool ParseDoneLine(std::string_view line, DoneRecord& record)
{
    const auto object = parseObject(line);
    int64_t size = 0;
    if (!object || !getName(*object, "output", record.output)
        || !getInteger(*object, "bytes", 0, INT64_MAX, size) || !object->value("sha256").isString())
        return false;
    record.size = static_cast<uint64_t>(size);
    record.sha256 = object->value("sha256").toString().toStdString();
    // The hash must be exactly 64 lowercase hex digits; uppercase is refused.
    return record.sha256.size() == 64
        && record.sha256.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Written before a temporary output is made, so that a later attempt can find and remove what a
// killed one left.
std::string BegunLine(const std::filesystem::path& temporary)
{
    QJsonObject out;
    PutJsonName(out, "temporary", temporary);
    return compact(out);
}

bool ParseBegunLine(std::string_view line, std::filesystem::path& temporary)
{
    const auto object = parseObject(line);
    // Only absolute paths are taken, since these files are removed later.
    return object && getName(*object, "temporary", temporary) && temporary.is_absolute();
}

// For example, "2-of-4" is read as "2/4"; a name without "-of-" gives nullopt and is skipped.
std::optional<Shard> ParseDoneFileName(std::string_view name)
{
    const size_t of = name.find("-of-");
    if (of == std::string_view::npos)
        return std::nullopt;
    std::string text(name.substr(0, of));
    text += '/';
    text += name.substr(of + 4);
    return ParseShard(text);
}

bool SharesOverlap(const Shard& a, const Shard& b)
{
    // Positions p = a.index (mod a.count) and p = b.index (mod b.count) exist together exactly
    // when the indexes agree modulo the greatest common divisor of the counts.
    const uint64_t divisor = std::gcd(a.count, b.count);
    // For example, 1/2 holds positions 1, 3, 5, 7 and 3/4 holds 3, 7: gcd 2, 1 % 2 == 3 % 2, so
    // they overlap. Meanwhile 1/2 and 2/4 give 1 and 0, so they do not.
    return a.index % divisor == b.index % divisor;
}

std::vector<std::string> UnfinishedShares(const std::vector<TaskAttempt>& attempts, size_t limit)
{
    // Whether each share, by (N, K), ended: its latest attempt finished (of two begun at the
    // same time, the finished one counts), or one of unknown start did.
    struct Latest {
        // The start of the latest dated attempt seen so far, and whether that attempt finished.
        std::optional<int64_t> started;
        bool finished = false;
        // Set when any attempt without a start time finished; that counts as the share having
        // ended.
        bool finishedUndated = false;
    };
    // Keyed by (N, K), so the same index under different counts is a different share.
    std::map<std::pair<uint64_t, uint64_t>, Latest> latest;
    std::vector<std::string> unfinished;
    for (const TaskAttempt& attempt : attempts) {
        // Attempts without a share are named only when cancelled, each by its own name.
        if (!attempt.shard) {
            if (attempt.cancelled && unfinished.size() < limit)
                unfinished.push_back(attempt.name);
            continue;
        }
        Latest& last = latest[{ attempt.shard->count, attempt.shard->index }];
        if (!attempt.startedNs) {
            last.finishedUndated = last.finishedUndated || !attempt.cancelled;
        } else if (!last.started || *attempt.startedNs > *last.started
            || (*attempt.startedNs == *last.started && !attempt.cancelled)) {
            last.started = attempt.startedNs;
            last.finished = !attempt.cancelled;
        }
    }
    const auto ended = [](const Latest& share) { return share.finished || share.finishedUndated; };
    // How many shares of each count N have ended.
    std::map<uint64_t, uint64_t> finished; // by N
    for (const auto& [share, last] : latest)
        finished[share.first] += ended(last) ? 1 : 0;
    uint64_t count = 0;
    uint64_t most = 0;
    for (const auto& [n, done] : finished) {
        // One count with all its shares ended means the plan as a whole ended, so only unshared
        // cancelled attempts are reported.
        if (done == n)
            return unfinished;
        // The count with the most ended shares is the one reported. The map runs in ascending N
        // and a tie does not replace, so for example N=2 with 2 ended and N=4 with 2 ended picks
        // N=2. N=4 with 3 ended beats N=2 with 1 ended, and reports the missing K out of 4.
        if (count == 0 || done > most) {
            count = n;
            most = done;
        }
    }
    // Only the shares that have a finished attempt are skipped, so this ends after at most
    // `limit` more steps than there are attempts, whatever N a summary names.
    for (uint64_t k = 1; count != 0 && k <= count && unfinished.size() < limit; ++k) {
        const auto found = latest.find({ count, k });
        if (found == latest.end() || !ended(found->second))
            unfinished.push_back(std::to_string(k) + "/" + std::to_string(count));
    }
    return unfinished;
}

// Collects the records of every share that overlaps `shard`, since a plan run again under another
// split may find its outputs in other shares' files. `records` holds only outputs listed in
// `outputs`; `temporaries`, when given, gets each begun temporary with the share whose file named
// it.
bool ReadDoneRecords(const std::filesystem::path& plan, const Shard& shard,
    const std::set<std::filesystem::path>& outputs,
    std::map<std::filesystem::path, DoneRecord>& records, std::string* reason,
    std::map<std::filesystem::path, Shard>* temporaries)
{
    records.clear();
    const std::filesystem::path folder = DoneFolder(plan);
    std::error_code ec;
    // No done folder means no attempt has recorded anything, which is not a failure.
    if (!std::filesystem::exists(folder, ec))
        return true;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        setReason(reason, "cannot read " + folder.string() + ": " + ec.message());
        return false;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::optional<Shard> other = ParseDoneFileName(it->path().filename().string());
        // Files not named "K-of-N", those of shares holding none of these positions, and anything
        // that is not a regular file are all skipped.
        if (ec || !other || !SharesOverlap(shard, *other) || !it->is_regular_file(ec))
            continue;
        std::string why;
        const bool read = readLines(
            it->path(),
            [&](const std::string& line, bool, uint64_t) {
                // A line that is not a record (cut short by a kill) only leaves its output
                // to be checked again: it is never taken as done.
                DoneRecord record;
                std::filesystem::path temporary;
                // A later record for the same output replaces an earlier one.
                if (ParseDoneLine(line, record) && outputs.count(record.output))
                    records[record.output] = std::move(record);
                else if (temporaries && ParseBegunLine(line, temporary))
                    temporaries->emplace(std::move(temporary), *other);
                return true;
            },
            &why);
        if (!read) {
            setReason(reason,
                "the record of done outputs " + it->path().string() + " cannot be used: " + why);
            return false;
        }
    }
    if (ec) {
        setReason(reason, "cannot read " + folder.string() + ": " + ec.message());
        return false;
    }
    return true;
}

DoneLog::~DoneLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DoneLog::open(const std::filesystem::path& file, std::string* reason)
{
    std::error_code ec;
    // A failure to make the folder shows up in the open() that follows.
    std::filesystem::create_directories(file.parent_path(), ec);
    // O_APPEND makes each write land at the current end of the file, after the lines of earlier
    // attempts.
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        setReason(reason, "cannot write " + file.string() + ": " + std::strerror(errno));
        return false;
    }
    // One attempt of a share at a time: a second one would take the first's files in progress
    // for a killed attempt's and remove them. The lock goes with the process, also when killed.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        setReason(reason,
            error == EWOULDBLOCK ? "another task is converting this share of the plan ("
                    + file.string() + " is in use)"
                                 : "cannot lock " + file.string() + ": " + std::strerror(error));
        return false;
    }
    // A line cut short by a kill in an earlier attempt is ended by the first line written.
    struct stat status { };
    char last = '\n';
    // If the last byte cannot be read, the file is treated as cut short too; that only costs an
    // extra newline.
    if (::fstat(m_fd, &status) == 0 && status.st_size > 0)
        m_lineCut = ::pread(m_fd, &last, 1, status.st_size - 1) != 1 || last != '\n';
    // The file's name in its folder reaches the disk too, or its synced records could be lost
    // with it.
    const int parent = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent >= 0) {
        ::fsync(parent);
        ::close(parent);
    }
    return true;
}

bool DoneLog::writeLine(const std::string& line, std::string* reason)
{
    // The pending newline is taken once, by this write alone.
    const bool lineCut = m_lineCut.exchange(false);
    // For example, after a cut "{\"out" the next write sends "\n{...}\n", so the fragment stays on
    // its own line and is skipped on reading.
    const std::string text = (lineCut ? "\n" : "") + line + "\n";
    // A write of a regular file is only ever cut short by a full disk or a size limit: the
    // write of the rest then says which.
    for (size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(m_fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A failure after part of the text was written leaves a fragment, so the next line
            // must start a new one. A failure before anything was written keeps the earlier
            // pending newline.
            m_lineCut = lineCut || done > 0;
            // A write of 0 bytes sets no errno, so it is reported as EIO.
            setReason(reason, std::strerror(written < 0 ? errno : EIO));
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

bool DoneLog::appendBegun(const std::filesystem::path& temporary, std::string* reason)
{
    // Not synced: the file is made after this line, and the next record's sync takes it along;
    // a line lost with a crash of the machine only leaves a hidden file behind.
    std::string why;
    if (!writeLine(BegunLine(temporary), &why)) {
        setReason(reason, "cannot write the record of a temporary file: " + why);
        return false;
    }
    return true;
}

bool DoneLog::append(const DoneRecord& record, std::string* reason)
{
    // The record reaches the disk before its output is moved into place: after a crash of the
    // machine, an output there without its record would be taken for a file the plan did not
    // write, and never replaced. One sync an output is the price (the output itself was synced
    // when written).
    std::string why;
    if (!writeLine(DoneLine(record), &why)) {
        setReason(reason, "cannot write the record of a written output: " + why);
        return false;
    }
    // fdatasync is enough because only the data and the file size must reach the disk, not its
    // times.
    if (::fdatasync(m_fd) != 0) {
        setReason(reason,
            std::string("cannot write the record of a written output: ") + std::strerror(errno));
        return false;
    }
    return true;
}
