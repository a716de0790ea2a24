// The anchor of the points import figure: a plain program, built with the same
// compiler and options, that adds every line of a CSV point file to the project's
// point table by one prepared INSERT in one transaction: fields 2 to 4 (tag, panel,
// device) as the keys and the whole line as the blob.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <project> <file.csv>\n", argc > 0 ? argv[0] : "plain_points_import");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    std::FILE* file = std::fopen(argv[2], "rb");
    if (!file)
        return 1;
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT INTO CKSPointRec (TagName, PanelName, DeviceName, Blob) VALUES (?, ?, ?, ?)", -1,
                           &insert, nullptr) != SQLITE_OK)
        return 1;
    std::string line(70000, '\0');
    long rows = 0;
    bool header = true;
    while (std::fgets(line.data(), static_cast<int>(line.size()), file)) {
        if (header) {
            header = false;
            continue;
        }
        const char* fields[3] = {};
        int lengths[3] = {};
        const char* p = std::strchr(line.data(), ',');
        for (int f = 0; p && f < 3; ++f) {
            const char* comma = std::strchr(++p, ',');
            if (!comma)
                return 1;
            fields[f] = p;
            lengths[f] = static_cast<int>(comma - p);
            p = comma;
        }
        for (int f = 0; f < 3; ++f)
            sqlite3_bind_text(insert, f + 1, fields[f], lengths[f], SQLITE_STATIC);
        sqlite3_bind_blob(insert, 4, line.data(), static_cast<int>(std::strlen(line.data())), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            return 1;
        sqlite3_reset(insert);
        ++rows;
    }
    std::fclose(file);
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_close(db);
    std::printf("%ld rows\n", rows);
    return 0;
}
