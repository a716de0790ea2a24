// The image pages of graphic objects: a fixed image, two images chosen by a bit
// point, sixteen chosen by a point's value, and the thumbnail of another screen.
// Their previews draw the image record scaled into a frame on a dark blue ground.
#pragma once

#include "AttrimonPage.h"
#include "PageSupport.h"
#include "PointTagPicker.h"
#include "propertyeditors/ScreenObjectProps.h"

#include <array>
#include <memory>

class CKSImageRec;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTreeWidget;

// Where an image of w x h goes in a preview frame of frameW x frameH: inside the
// frame's one-pixel border, as large as fits, centred.
CRect ImagePreviewRect(int frameW, int frameH, int w, int h);

// What a picture's alpha channel holds.
struct SImageAlpha {
    bool transparent = false;  // some pixel has alpha below 255
    bool partial = false;      // some pixel has alpha from 1 to 254
};
SImageAlpha ScanImageAlpha(const QImage& picture);

// A preview frame: the named image of the page's panel, or nothing.
class CImagePreview : public CCanvasCell {
    Q_OBJECT
public:
    static constexpr COLORREF kGround = RGB(0, 0, 128);

    CImagePreview(CAttrimonProperties& owner, QWidget* parent);
    ~CImagePreview() override;
    // Reads the record; false (and a blank frame) when the name is empty or
    // names no readable image.
    bool SetImage(const CString& name);
    const QImage& Picture() const { return m_Picture; }

private:
    void Paint(CPixelCanvas& canvas) const;

    CAttrimonProperties& m_Owner;
    std::unique_ptr<CKSImageRec> m_pImage;
    QImage m_Picture;
};

// "..." beside an image name: the panel's image records in the browser. True when
// one was chosen (the edit then holds its name).
bool BrowseImage(CAttrimonPage& page, QLineEdit* edit);

class CDialogBitmap : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 1016,
        IDC_NAME = 1033,
        IDC_BROWSE = 1034,
        IDC_TRANSPARENCY = 1051,
        IDC_ALPHA = 1052,
        IDC_RECTANGLE = 1054,
        IDC_ELLIPSE = 1055,
        IDC_SCALE = 1138,
        IDC_SCALE_SPIN = 1139,
        IDC_BACKGROUND_FILL = 1140,
        IDC_SCALE_LABEL = 1141,
        IDC_APPEARANCE = 1142,
        IDC_FIX = 23145,
    };

    explicit CDialogBitmap(CPropBitmap& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    // Redraws the preview and enables the transparency controls the image allows.
    void RedrawPreview();
    CImagePreview* Preview() const { return m_pPreview; }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropBitmap* m_pBitmap;
    DWORD m_dwOption = 0;
    QLineEdit* m_pName = nullptr;
    CImagePreview* m_pPreview = nullptr;
    QGroupBox* m_pAppearance = nullptr;
    QCheckBox* m_pTrans = nullptr;
    QCheckBox* m_pAlpha = nullptr;
    QGroupBox* m_pFill = nullptr;
    QRadioButton* m_pRectangle = nullptr;
    QRadioButton* m_pEllipse = nullptr;
    QLabel* m_pScaleLabel = nullptr;
    CEditSpin m_Scale;
    QCheckBox* m_pFix = nullptr;
};

class CDialogDyn2Bitmap : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 23016,
        IDC_FALSE_NAME = 1035,
        IDC_FALSE_BROWSE = 1036,
        IDC_TRUE_PREVIEW = 23109,
        IDC_FALSE_PREVIEW = 23110,
        IDC_TRUE_NAME = 23117,
        IDC_TRUE_BROWSE = 23118,
    };

    explicit CDialogDyn2Bitmap(CPropDyn2Bitmap& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void RedrawPreviews();

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropDyn2Bitmap* m_pDyn;
    CPointTagPicker m_Picker;
    DWORD m_dwOption = 0;
    QLineEdit* m_pTrue = nullptr;
    QLineEdit* m_pFalse = nullptr;
    CImagePreview* m_pTruePreview = nullptr;
    CImagePreview* m_pFalsePreview = nullptr;
};

class CDialogDyn16Bitmap : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 23020,
        IDC_NAME = 1033,
        IDC_BROWSE = 1034,
        IDC_LIST = 23113,
        IDC_ADD = 23114,
        IDC_REMOVE = 23116,
        IDC_PREVIEW = 23119,
    };
    static constexpr int kStates = 16;

    explicit CDialogDyn16Bitmap(CPropDyn16Bitmap& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void SelectRow(int row);
    void OnAdd();
    void OnRemove();

protected:
    void BuildControls(QWidget* pPage) override;

private:
    int SelectedRow() const;

    CWinPropDyn16Bitmap* m_pDyn;
    CPointTagPicker m_Picker;
    DWORD m_dwOption = 0;
    QTreeWidget* m_pList = nullptr;
    QLineEdit* m_pName = nullptr;
    CImagePreview* m_pPreview = nullptr;
};

// The thumbnail's page shows its controls and keeps the value as it is; it lets
// its sheet close.
class CDialogThumbnail : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 23017,
        IDC_BROWSE = 23021,
        IDC_MEMORY = 23099,
        IDC_PAGE_NAME = 23100,
        IDC_WIDTH = 23103,
        IDC_HEIGHT = 23104,
    };

    explicit CDialogThumbnail(CPropThumbnail& owner) : CAttrimonPage(owner) {}
    bool UpdatePage(const CKSProperties*) override { return true; }
    bool UpdateProperties(CKSProperties* pOwner) override { return pOwner != nullptr; }

protected:
    void BuildControls(QWidget* pPage) override;
};
