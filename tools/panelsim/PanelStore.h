// PanelStore: the files one panel holds. Received files are written under a
// temporary name and take their own name only once complete, so the folder never
// shows half a file; files offered for upload are listed by group.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace panelsim {

// The file groups a panel sends back; each is a list of extensions (without dots).
enum class UploadGroup { Software, Protocol, Database };

class PanelStore {
public:
    explicit PanelStore(std::filesystem::path folder);
    ~PanelStore();
    PanelStore(const PanelStore&) = delete;
    PanelStore& operator=(const PanelStore&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }

    // A name from the host must name a file in the folder and nothing else.
    static bool IsBareName(const std::string& name);

    // Starts a received file; false when the name is refused or the file cannot be made.
    bool Begin(const std::string& name);
    bool Append(const unsigned char* data, size_t size);
    // Gives the complete file its name; false on a write error.
    bool Finish();
    // Drops an unfinished file.
    void Discard();
    bool Receiving() const { return m_file != nullptr; }
    const std::vector<std::string>& Received() const { return m_received; }

    // The files of a group, sorted by name without regard to case.
    std::vector<std::filesystem::path> Offered(UploadGroup group) const;
    // The name a file is uploaded under: its own, or with a lower-case ".idx" when
    // the panel is one that names its index files so.
    std::string UploadName(const std::filesystem::path& path) const;
    void SetLowerCaseIndex(bool lower) { m_bLowerCaseIndex = lower; }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::filesystem::path m_folder;
    std::unique_ptr<std::FILE, Closer> m_file;
    std::string m_name;
    std::vector<std::string> m_received;
    bool m_bLowerCaseIndex = false;
};

}  // namespace panelsim
