// Helpers of the record-kind tests: a pack callback that records every call and
// numbers records and references by name, memory packing, archive round trips and
// packing through a real packed file in a fresh folder.
#pragma once

#include "database/KSDB.h"
#include "records/PackedFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using PackBytesT = std::vector<BYTE>;

inline PackBytesT MemoryBytes(CMemFile& file) { return PackBytesT(file.GetBuffer(), file.GetBuffer() + file.GetLength()); }

inline PackBytesT Concat(std::initializer_list<PackBytesT> parts)
{
    PackBytesT all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// WORD length and the bytes of a packed name.
inline PackBytesT PackedName(const std::string& name)
{
    PackBytesT bytes{static_cast<BYTE>(name.size() & 0xFF), static_cast<BYTE>(name.size() >> 8)};
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

inline PackBytesT Dword(DWORD value)
{
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

inline PackBytesT Float(float value)
{
    PackBytesT bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Records every call. The record itself (no caption) gets `recordId`; a reference
// being packed gets the number of its first key from `numbers` (left alone when
// unknown); a reference being read gets the name numbered so, of the type asked.
struct PackRecorder {
    struct SCall {
        std::string caption;  // "(null)" for the record itself
        std::vector<std::string> keys;
        LONG type;
        DWORD id;
    };
    std::vector<SCall> calls;
    std::map<std::string, DWORD> numbers;
    DWORD recordId = 1;

    static void Callback(CKSRecord*, const char* caption, CStringList& keys, SRecID& id, void* context)
    {
        auto* self = static_cast<PackRecorder*>(context);
        SCall call{caption ? caption : "(null)", {}, id.m_Type, id.m_Id};
        for (POSITION pos = keys.GetHeadPosition(); pos;)
            call.keys.push_back(keys.GetNext(pos).GetString());
        self->calls.push_back(call);
        if (!caption) {
            id.m_Id = self->recordId;
            return;
        }
        if (!keys.IsEmpty()) {
            auto it = self->numbers.find(keys.GetHead().GetString());
            if (it != self->numbers.end())
                id.m_Id = it->second;
            return;
        }
        for (const auto& [name, number] : self->numbers) {
            if (number == id.m_Id)
                keys.AddTail(name.c_str());
        }
    }
};

template <class Rec>
PackBytesT PackToMemory(Rec& record, PackCallback callback = nullptr, void* context = nullptr, DWORD* id = nullptr)
{
    CMemFile file;
    const DWORD packedId = record.Pack(file, callback, context, SRecID::ePoint);
    if (id)
        *id = packedId;
    return MemoryBytes(file);
}

template <class Rec>
void UnPackFromMemory(const PackBytesT& bytes, Rec& record, PackCallback callback = nullptr, void* context = nullptr)
{
    PackBytesT copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    record.UnPack(file, callback, context);
}

// Archives `in` into a plain memory file (names included) and loads `out` from it.
template <class Rec>
PackBytesT ArchiveRoundTrip(Rec& in, Rec& out)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        in.Serialize(ar);
    }
    PackBytesT bytes = MemoryBytes(file);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    out.Serialize(ar);
    return bytes;
}

inline std::vector<std::string> DumpLines(CKSRecord& record)
{
    CStringArray lines;
    record.DumpData(lines);
    std::vector<std::string> result;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        result.push_back(lines[i].GetString());
    return result;
}

// A fresh folder for packed files, removed afterwards.
class PackedFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        char pattern[] = "/tmp/ksmedia-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path Zdb() const { return m_dir / "DB0001.zdb"; }
    std::filesystem::path Idx() const { return m_dir / "DB0001.IDX"; }

    PackBytesT ReadFile(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return PackBytesT(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const std::filesystem::path& path, const PackBytesT& bytes) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Packs the records, in order, into DB0001.zdb with its index.
    void PackAll(const std::vector<CKSRecord*>& records, PackRecorder& recorder)
    {
        CPackedFile file(EScreenType::eText53x30);
        ASSERT_EQ(file.Open(m_dir.c_str(), "\\DB0001.zdb", 3), 0u);
        for (CKSRecord* record : records)
            ASSERT_EQ(file.AddRec(record, &PackRecorder::Callback, &recorder), 0u);
        ASSERT_EQ(file.CloseFile(), 0u);
    }

    // DB0001.zdb cut after every byte of its one frame, with the frame's length set
    // to the cut: no cut may read as a record. The file is put back afterwards.
    void ExpectEveryCutFails(CKSRecord& reader)
    {
        const PackBytesT good = ReadFile(Zdb());
        for (size_t cut = 8; cut < good.size(); ++cut) {
            PackBytesT bad(good.begin(), good.begin() + static_cast<long>(cut));
            const PackBytesT length = Dword(static_cast<DWORD>(cut));
            std::copy(length.begin(), length.end(), bad.begin() + 4);
            WriteFile(Zdb(), bad);
            EXPECT_NE(ReadFirst(reader), 0u) << "cut at " << cut;
        }
        WriteFile(Zdb(), good);
    }

    // Reads record `id` of DB0001.zdb through its index.
    UINT ReadById(DWORD id, CKSRecord& record, PackCallback callback = nullptr, void* context = nullptr)
    {
        CPackedFile file(EScreenType::eText53x30);
        const UINT open = file.Open(m_dir.c_str(), "DB0001.zdb", 2);
        if (open)
            return open;
        const UINT code = file.ReadRec(id, &record, callback, context);
        file.CloseFile();
        return code;
    }

    // Reads the first record of DB0001.zdb in file order.
    UINT ReadFirst(CKSRecord& record)
    {
        CPackedFile file(EScreenType::eText53x30);
        const UINT open = file.Open(m_dir.c_str(), "DB0001.zdb", 2);
        if (open)
            return open;
        LONG counter = 0;
        const UINT code = file.GetNextRec(counter, &record, nullptr, nullptr);
        file.CloseFile();
        return code;
    }

    std::filesystem::path m_dir;
};
