// SPDX-License-Identifier: GPL-3.0-or-later
#include "DestinationNaming.h"

#include "FileHelpers.h"
#include "ImageConversion.h"
#include "ImageTypes.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>
#include <vector>

std::filesystem::path GetDestinationFolderURL(const std::filesystem::path& source,
    const std::filesystem::path& destination, const std::optional<std::filesystem::path>& parent,
    bool maintainDirectory, bool create)
{
    // Without a parent folder, or with mirroring off, every image goes straight into the
    // destination and nothing is created on disk.
    if (!parent || !maintainDirectory)
        return destination;

    // Normal forms, so that no ".." can lead the mirrored folder out of the destination.
    const std::filesystem::path parentPath = parent->lexically_normal();
    const std::filesystem::path sourcePath = source.lexically_normal();
    const std::vector<std::filesystem::path> parentParts(parentPath.begin(), parentPath.end());
    const std::vector<std::filesystem::path> sourceParts(sourcePath.begin(), sourcePath.end());
    // Compares each parent component before the parent's last one with the source's component at
    // the same position; any difference means the image was not found below that parent.
    for (size_t i = 0; i + 1 < parentParts.size() && i < sourceParts.size(); ++i) {
        if (parentParts[i] != sourceParts[i])
            return destination; // the image does not lie below the folder it was added with
    }
    // A trailing separator gives an empty last component; it names no folder.
    size_t p = parentParts.size();
    if (p > 0 && parentParts.back().empty())
        --p;
    std::filesystem::path folder = destination;
    // Stops before the last source component, the file name, so only folders are appended.
    for (size_t i = p; i + 1 < sourceParts.size(); ++i) {
        // A ".." that normalization kept would climb above the destination; such an image falls
        // back to the destination itself.
        if (sourceParts[i] == "..")
            return destination;
        folder /= sourceParts[i];
    }
    // An image directly in the parent mirrors nothing; with `create` false the folder is only
    // computed, and the disk is left alone.
    if (folder == destination || !create)
        return folder;

    std::error_code ec;
    // The error_code overload reports failure instead of throwing; a folder that already exists is
    // no error.
    std::filesystem::create_directories(folder, ec);
    // The result must really be a folder; on any failure the output goes into the destination
    // instead.
    if (ec || !std::filesystem::is_directory(folder, ec))
        return destination;
    return folder;
}

std::filesystem::path RunOutputFolder(const ImageListEntry& entry,
    const std::filesystem::path& destination, size_t runSize, bool singleImageIntoDestination,
    bool maintainDirectory, bool create)
{
    // A single-image run with this flag ignores the image's tree entirely.
    if (runSize == 1 && singleImageIntoDestination)
        return destination;
    return GetDestinationFolderURL(
        entry.imageURL, destination, entry.parentFolderName, maintainDirectory, create);
}

std::string DestinationFolderProblem(const std::filesystem::path& folder)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    // status() sets ec for a missing path too, so not_found is tested first to give it its own
    // sentence.
    if (status.type() == std::filesystem::file_type::not_found)
        return "the destination folder does not exist: " + folder.string();
    if (ec)
        return "cannot use the destination folder " + folder.string() + ": " + ec.message();
    // status() follows links, so a link to a folder passes here.
    if (!std::filesystem::is_directory(status))
        return "the destination is not a folder: " + folder.string();
    // Making a file takes writing and searching the folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot use the destination folder " + folder.string() + ": "
            + std::generic_category().message(errno);
    return {};
}

std::string GetImageExtension(int32_t outputType)
{
    // kImageTypeSameAsSource yields an empty extension; OutputExtension resolves that case from
    // the source.
    return outputType == kImageTypeSameAsSource ? std::string() : ExtensionForImageType(outputType);
}

std::string OutputExtension(const std::filesystem::path& source, int32_t outputType)
{
    if (outputType != kImageTypeSameAsSource)
        return GetImageExtension(outputType);
    // Drops the leading dot and keeps case: "photo.JPG" gives "JPG"; no extension gives "".
    std::string own = source.extension().string();
    if (!own.empty())
        own.erase(0, 1);
    // A type other than kImageTypeSameAsSource means the output keeps the source's format, so the
    // source's own extension is returned.
    const int32_t kept = ImageTypeForSourceURL(source);
    if (kept != kImageTypeSameAsSource)
        return own;
    return ExtensionForImageType(ResolvedOutputType(source));
}

std::filesystem::path GetDestinationFileURL(const std::filesystem::path& source,
    const std::filesystem::path& folder, const std::optional<RenameTemplate>& nameTemplate,
    bool usesSourceName, int64_t number, int32_t numberPosition, int32_t outputType, bool overwrite,
    std::set<std::filesystem::path>* reserved, const std::string& suffix)
{
    const std::string extension = OutputExtension(source, outputType);
    const std::string base = ApplyRenameTemplate(nameTemplate, usesSourceName, numberPosition,
                                 number, source.stem().string())
        + suffix;
    // With `overwrite` the exact path is used, and an empty extension adds no trailing dot;
    // otherwise GetUniqueURLInDirectory picks a name that is neither on disk nor in `reserved`.
    std::filesystem::path file = overwrite
        ? folder / (extension.empty() ? base : base + "." + extension)
        : GetUniqueURLInDirectory(folder, base, extension, reserved);
    // The overwritten path is reserved too, so later non-overwriting names in the same run avoid
    // it.
    if (reserved)
        reserved->insert(file);
    return file;
}
