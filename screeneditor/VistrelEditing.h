// The editing arithmetic of the graphic screen editor that needs no window:
// grid snapping, the next tag of a tag, copies of objects by kind, the item
// grid's settings, cells and tag walk.
#pragma once

#include "screenobjects/WinObjData.h"

#include <array>
#include <initializer_list>
#include <vector>

class CEditorProfile;
class CDrawScreen;
class CKSScreenRec;

// v to the nearest grid line of spacing s: ((v + s/2) / s) * s, truncating;
// a spacing below 1 counts as 1.
int SnapCoordinate(int v, int spacing);

// The tag after `tag`: its last run of digits counted on (width kept, leading
// zeros kept), or "_1" appended when it has no digit.
CString NextTagName(const CString& tag);

// The kinds Insert Copy and the item grid can copy (not thumbnails, web browsers).
bool IsCopyableKind(COperationObj::EOpCode code);
// A new object of the source's kind at (x, y) with the source's own property
// and its nine common properties; null for a kind that is not copied.
CWinObjData* CopyObject(CWinObjData* source, WORD x, WORD y);
// The template's own property into `target` of the same class (all fields,
// the nodes of lines and shapes included); false when the classes differ.
bool CopyOwnProperty(CWinObjData* target, CWinObjData* source);
// Lines and shapes: their node table; null for other kinds.
CWinPropNodes* NodesOf(CWinObjData* object);
// Texts stand above the pointer: the height of the font property for static
// text, point information and log objects; 0 for other kinds.
int TextOffset(CWinObjData* object);

// The settings of "Insert Item Grid...", profile section "ItemGrid".
struct SItemGridSettings {
    int spacing = 10;
    int rows = 5;
    int cols = 5;
    // General, Touch, Fill, Visible, Blink, Move X, Move Y, Rotate.
    std::array<bool, 8> next{true, true, true, true, true, true, true, true};

    static const char* const kKeys[8];
    void Read(const CEditorProfile& profile);
    void Write(const CEditorProfile& profile) const;
};

// The positions of an item grid's copies, walked row by row from the source's
// (x, y): column step outer width + spacing - 14, row step outer height +
// spacing - 14, each cell snapped by `snap` when it is not null. The first
// cell is the source and is not listed.
std::vector<POINT> ItemGridCells(int x, int y, int outerWidth, int outerHeight, const SItemGridSettings& settings,
                                 int snapSpacing);

// The running tags of one item grid: each copy gets, for every point reference,
// the next tag after the previous copy's (or the source's tag when that switch
// is off).
class CItemGridTags {
public:
    explicit CItemGridTags(const SItemGridSettings& settings) : m_Settings(settings) {}
    void Rename(CWinObjData* copy, CWinObjData* source);

private:
    void Next(int slot, int sw, const CString& sourceTag, CString& target);

    const SItemGridSettings& m_Settings;
    // Point information, five touch slots, fill, visible, blink, move X, move Y, rotate.
    std::array<CString, 11> m_Running;
};

// How a drag step redrew the screen.
enum class EDragRedraw { Overlapping, Full };

// The largest number of objects a drag step redraws one by one on a screen of
// `objects`: beyond it the renderer's overlap scan and drawing cost more than
// one full redraw.
size_t OverlapRedrawLimit(size_t objects);
// The objects whose frames meet `frame`, and those whose frames meet theirs in
// turn, as the renderer's selected-object redraw collects them; counting stops
// once the count is past `limit`.
size_t CountOverlapSet(CKSScreenRec* screen, const CRect& frame, size_t limit);

// Redraws an object that changed within `area` (its frames before and after):
// the background over `backgrounds`, then the objects whose frames meet the area,
// directly or through others, and the object on top (the renderer's
// selected-object redraw); when those would cost more than the whole screen,
// the whole screen once, the object on top.
EDragRedraw RedrawChangedObject(CDrawScreen& draw, CKSScreenRec* screen, CWinObjData* object, const CRect& area,
                                std::initializer_list<CRect> backgrounds);

// One step of a drag: the object goes to (x, y). The renderer redraws the
// background under its old and new frames and the objects that overlap either,
// directly or through others (its selected-object redraw); when those would cost
// more than the whole screen, it redraws the whole screen once, the object on top.
EDragRedraw MoveObjectRedraw(CDrawScreen& draw, CKSScreenRec* screen, CWinObjData* object, WORD x, WORD y);
