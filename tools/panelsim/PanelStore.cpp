// The panel's folder: received files arrive whole, offered files go by group.
#include "PanelStore.h"

#include <algorithm>
#include <strings.h>

namespace panelsim {

namespace {

// Keeps one panel's files in a folder, with at most one incoming file open at a time. Begin opens
// it under its name plus this suffix, Append adds bytes, and Finish closes it, renames it and
// records the name; Begin and the destructor drop a file still open. Offered lists the folder's
// files for upload, where a half-received "a.idx.part" matches no group's extension.
const char* const kPartSuffix = ".part";

std::vector<std::string> Extensions(UploadGroup group)
{
    switch (group) {
    case UploadGroup::Software: return {"frm"};
    case UploadGroup::Protocol: return {"pro"};
    default: return {"idx", "zdb"};
    }
}

bool HasExtension(const std::string& name, const std::string& extension)
{
    const std::string suffix = "." + extension;
    // The strict comparison wants at least one character before the dot, so a file named just
    // ".idx" does not match.
    return name.size() > suffix.size() &&
           ::strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) == 0;
}

}  // namespace

PanelStore::PanelStore(std::filesystem::path folder) : m_folder(std::move(folder))
{
    std::error_code ignored;
    std::filesystem::create_directories(m_folder, ignored);
}

PanelStore::~PanelStore() { Discard(); }

bool PanelStore::IsBareName(const std::string& name)
{
    // Refusing ".." anywhere in the name also turns away "a..b".
    return !name.empty() && name != "." && name.find_first_of("/\\:") == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

bool PanelStore::Begin(const std::string& name)
{
    // Comes before m_name changes, because Discard finds the old part file by that name.
    Discard();
    if (!IsBareName(name))
        return false;
    m_name = name;
    m_file.reset(std::fopen((m_folder / (name + kPartSuffix)).c_str(), "wb"));
    return m_file != nullptr;
}

bool PanelStore::Append(const unsigned char* data, size_t size)
{
    return m_file && std::fwrite(data, 1, size, m_file.get()) == size;
}

bool PanelStore::Finish()
{
    if (!m_file)
        return false;
    // Closing flushes the last buffered bytes, so a full disk may show up only here; release()
    // keeps the Closer from closing the file a second time.
    const bool written = std::fclose(m_file.release()) == 0;
    std::error_code error;
    if (written)
        std::filesystem::rename(m_folder / (m_name + kPartSuffix), m_folder / m_name, error);
    if (!written || error)
        return false;
    m_received.push_back(m_name);
    return true;
}

void PanelStore::Discard()
{
    if (!m_file)
        return;
    m_file.reset();
    std::error_code ignored;
    std::filesystem::remove(m_folder / (m_name + kPartSuffix), ignored);
}

std::string PanelStore::UploadName(const std::filesystem::path& path) const
{
    std::string name = path.filename().string();
    if (m_bLowerCaseIndex && HasExtension(name, "idx"))
        name = name.substr(0, name.size() - 3) + "idx";
    return name;
}

std::vector<std::filesystem::path> PanelStore::Offered(UploadGroup group) const
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // One pass per extension, each sorted on its own, so in the database group the idx files all
    // come before the first zdb file.
    for (const std::string& extension : Extensions(group)) {
        std::vector<std::filesystem::path> ofExtension;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder, error))
            if (entry.is_regular_file() && HasExtension(entry.path().filename().string(), extension))
                ofExtension.push_back(entry.path());
        std::sort(ofExtension.begin(), ofExtension.end(), [](const auto& a, const auto& b) {
            return ::strcasecmp(a.filename().c_str(), b.filename().c_str()) < 0;
        });
        files.insert(files.end(), ofExtension.begin(), ofExtension.end());
    }
    return files;
}

}  // namespace panelsim
