// A page of the settings sheet: a widget with its own string-file section (key 0 is its tab
// title, the other keys its controls' texts), its opening steps run when the sheet first
// makes it the active page, and its check of the user's entries. Its layout goes into
// Body(), which scrolls when the sheet is smaller than the page would like to be.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QString>
#include <QWidget>

class CNetConfigSheet;
class CStringTable;

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    // `section` names the page's string-file section (and is kept in the widget's
    // kStringSectionProperty so the sheet's captioning leaves the page alone).
    explicit CPropertyPage(const char* section, QWidget* parent = nullptr);

    // Key 0 of the page's section; empty without a table.
    QString Title() const;

    // The size the page's layout would like, without scrolling.
    QSize ContentSizeHint() const;

    // Called by the sheet when the page becomes the active one; the first call runs the
    // opening steps (OnInitDialog).
    void Activate();
    bool IsPageInitialized() const { return m_bPageInitialized; }

    // Reads the controls; shows the message of the first fault and returns false.
    virtual bool ValidateInput() { return true; }

    // Set by the sheet when the page is added to it.
    void SetSheet(CNetConfigSheet* sheet) { m_pSheet = sheet; }
    CNetConfigSheet* Sheet() const { return m_pSheet; }

    // The main string table; null when there is no main window. Not owned.
    void SetStringTable(const CStringTable* table) { m_pTable = table; }
    const CStringTable* StringTable() const { return m_pTable; }

protected:
    // The widget the page's layout is set up on.
    QWidget* Body() const { return m_pBody; }
    virtual void OnInitDialog() = 0;
    // Captions the page's controls from its section.
    void CaptionPage();
    // An entry of the "String Table"; empty without a table.
    QString String(int id) const;
    const QString& Section() const { return m_strSection; }

private:
    QString m_strSection;
    QWidget* m_pBody = nullptr;
    CNetConfigSheet* m_pSheet = nullptr;
    const CStringTable* m_pTable = nullptr;
    bool m_bPageInitialized = false;
};
