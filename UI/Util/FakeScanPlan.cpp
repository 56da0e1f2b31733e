/*
 * Opens a plan file under a size limit, streams it through a line reader into a plan file system,
 * and turns failures into texts for the user. Refusals at the open are told apart first; what
 * reading and parsing throw is caught after that and passed on by its message.
 */
#include "UI/Util/FakeScanPlan.h"

#include "Core/Platform/RegularFile.h"
#include "Core/Scanning/PlanFileSystem.h"
#include "Core/Scanning/PlanLineReader.h"

#include <exception>
#include <system_error>

namespace harkel::ui {
namespace {

QString Decoded(const std::string& bytes)
{
    // For messages only: bytes that are not UTF-8 become replacement characters, so the path
    // cannot be recovered from the text.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString CouldNotOpen(const std::string& path, int error)
{
    return Decoded("Could not open '" + path + "': " + std::generic_category().message(error) +
                   ".");
}

} // namespace

FakeScanPlan::Reading FakeScanPlan::Read(const std::string& path)
{
    using core::RegularFile;
    const RegularFile::Opened opened = RegularFile::Open(path, MaxBytes);
    switch (opened.Refused) {
    case RegularFile::Refusal::None:
        break;
    case RegularFile::Refusal::SystemError:
        return {nullptr, CouldNotOpen(path, opened.SystemError)};
    case RegularFile::Refusal::NotRegular:
        return {nullptr, Decoded("'" + path + "' is not a regular file.")};
    case RegularFile::Refusal::TooLarge:
        return {nullptr, Decoded("'" + path + "' is too large for a plan file.")};
    }
    try {
        core::PlanLineReader lines = core::PlanLineReader::FromFile(opened.File, path);
        return {core::PlanFileSystem::Parse(lines), {}};
    } catch (const std::exception& error) {
        return {nullptr, Decoded(error.what())};
    }
}

} // namespace harkel::ui
