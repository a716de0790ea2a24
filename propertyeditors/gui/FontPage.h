// CDialogFont: the "Font" page of CPropFont: face, height, bold, italic and
// underline with a live sample. Every change goes into the font value at once.
#pragma once

#include "AttrimonPage.h"
#include "propertyeditors/ScreenObjectProps.h"

#include <QFont>
#include <QImage>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

class CDialogFont : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 1008,
        IDC_FONTNAME = 1005,
        IDC_FONTSIZE = 1006,
        IDC_BOLD = 1007,
        IDC_ITALIC = 1008,
        IDC_UNDERLINE = 1009,
        IDC_SAMPLE = 1010,
    };

    explicit CDialogFont(CPropFont& owner);
    ~CDialogFont() override;

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

    // The installed faces, each once (names compared whole, without regard to case).
    void FillFontList();
    // Writes the controls into the font value and redraws the sample.
    void RedrawSample();

    // The sample's font; none before the first redraw or after the window went.
    const std::optional<QFont>& GetSampleFont() const { return m_SampleFont; }
    // The sample as the panel's pictures draw text: in the face bundled with the
    // renderer, on the pixel canvas, centred in the sample's rectangle.
    QImage RenderSample() const;

    // The thirteen heights the list offers.
    static const int kHeights[13];

protected:
    void BuildControls(QWidget* pPage) override;

private:
    void SelectFace(const CString& face);
    void SelectHeight(LONG height);

    CWinPropFont* m_pFont;
    std::optional<QFont> m_SampleFont;
    QComboBox* m_pFaces = nullptr;
    QComboBox* m_pHeights = nullptr;
    QCheckBox* m_pBold = nullptr;
    QCheckBox* m_pItalic = nullptr;
    QCheckBox* m_pUnderline = nullptr;
    QLabel* m_pSample = nullptr;
};
