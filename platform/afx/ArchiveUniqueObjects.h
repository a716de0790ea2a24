// A guard for archives read from outside: while it lives, the archive refuses
// references back to objects it has already read, so that no object of an owning
// structure can end up with two owners (and be freed twice).
#pragma once

class CArchive;

class CArchiveUniqueObjects {
public:
    explicit CArchiveUniqueObjects(const CArchive& ar);
    ~CArchiveUniqueObjects();
    CArchiveUniqueObjects(const CArchiveUniqueObjects&) = delete;
    CArchiveUniqueObjects& operator=(const CArchiveUniqueObjects&) = delete;

    // Whether a guard covers this archive on the calling thread.
    static bool Covers(const CArchive* ar);

private:
    const CArchive* m_pArchive;
};
