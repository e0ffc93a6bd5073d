/*
 * Builds the whole About box in its constructor: the generated layout first, then the white
 * palette, the pictures and the text styles, and last the captions from the string table.
 */
#include "app/AboutDlg.h"

#include "app/UtilStatic.h"
#include "toolkit/StringKeys.h"
#include "toolkit/WindowCaptions.h"
#include "ui_AboutDlg.h"

namespace {

constexpr int kTitleHeight = 20;
constexpr int kLineHeight = 12;
constexpr int kProgramIconSize = 48;
constexpr QSize kPictureSize(240, 84);  // picture 186 as drawn

}  // namespace

CAboutDlg::CAboutDlg(const CStringTable* table, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutDlg>())
{
    // Creates the child widgets, so the m_ui pointers used below may be touched only after this
    // call.
    m_ui->setupUi(this);
    // The box and its texts appear on white.
    QPalette white = palette();
    // Only the Window role changes in this copy of the palette; the other colours stay as they
    // were.
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    m_ui->programIcon->setPixmap(QIcon(QStringLiteral(":/res/128.svg")).pixmap(kProgramIconSize, kProgramIconSize));
    m_ui->aboutPicture->setPixmap(QIcon(QStringLiteral(":/res/186.svg")).pixmap(kPictureSize));

    m_ui->ctl1102->SetBold(true);
    m_ui->ctl1102->SetFontHeight(kTitleHeight);
    m_ui->ctl1102->SetTextColor(QColor(0, 0, 255));
    for (CUtilStatic* line : {m_ui->ctl1103, m_ui->ctl1104}) {
        line->SetBold(true);
        line->SetFontHeight(kLineHeight);
    }
    for (CUtilStatic* line : {m_ui->ctl1105, m_ui->ctl1106})
        line->SetFontHeight(kLineHeight);

    kestrone::CaptionWindow(this, table, QLatin1String(kestrone::sections::kAboutBox));
}

// Defined here because unique_ptr needs the complete Ui::AboutDlg to delete it, and the header
// only declares that class.
CAboutDlg::~CAboutDlg() = default;
