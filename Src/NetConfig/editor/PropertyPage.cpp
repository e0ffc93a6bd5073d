#include "editor/PropertyPage.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "toolkit/StringTable.h"
#include "toolkit/WindowCaptions.h"

CPropertyPage::CPropertyPage(const char* section, QWidget* parent)
    : QWidget(parent), m_strSection(QString::fromLatin1(section))
{
    setProperty(kestrone::kStringSectionProperty, m_strSection);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Not a stop of its own between the tabs and the page's first field: it scrolls a field
    // into view when Tab reaches it.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_pBody = new QWidget;
    scroll->setWidget(m_pBody);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

QString CPropertyPage::Title() const { return m_pTable ? m_pTable->GetDlgString(m_strSection, 0) : QString(); }

QSize CPropertyPage::ContentSizeHint() const { return m_pBody->sizeHint(); }

void CPropertyPage::Activate(const SheetValues& values)
{
    if (m_bPageInitialized)
        return;
    m_bPageInitialized = true;
    Load(values);
}

bool CPropertyPage::Collect(SheetValues& values)
{
    if (!ValidateInput())
        return false;
    TakeEntries(values);
    return true;
}

void CPropertyPage::CaptionPage()
{
    // The page's own title is the tab's; CaptionWindow would also set the widget's title.
    const QString title = windowTitle();
    kestrone::CaptionWindow(this, m_pTable, m_strSection);
    setWindowTitle(title);
}

QString CPropertyPage::String(int id) const { return m_pTable ? m_pTable->GetString(id) : QString(); }
