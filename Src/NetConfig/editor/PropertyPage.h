// A page of the settings sheet: a widget with its own string-file section (key 0 is its tab
// title, the other keys its controls' texts), its opening steps run with the sheet's values
// when the sheet first makes it the active page, and its entries given back into those values
// after its check of them. Its layout goes into Body(), which scrolls when the sheet is
// smaller than the page would like to be.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QString>
#include <QWidget>

class CStringTable;
struct SheetValues;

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
    // opening steps (Load) with the sheet's values.
    void Activate(const SheetValues& values);
    bool IsPageInitialized() const { return m_bPageInitialized; }

    // Reads the controls; shows the message of the first fault and returns false.
    virtual bool ValidateInput() { return true; }
    // The opening steps: the controls show `values`.
    virtual void Load(const SheetValues& values) = 0;
    // The page's entries as they stand into its part of `values`, unchecked.
    virtual void TakeEntries(SheetValues& values) = 0;
    // The entries into `values` once they pass the check; false when one is refused: the
    // page has said why and focused it, and `values` is left as it was.
    bool Collect(SheetValues& values);

    // The main string table; null when there is no main window. Not owned.
    void SetStringTable(const CStringTable* table) { m_pTable = table; }
    const CStringTable* StringTable() const { return m_pTable; }

protected:
    // The widget the page's layout is set up on.
    QWidget* Body() const { return m_pBody; }
    // Captions the page's controls from its section.
    void CaptionPage();
    // An entry of the "String Table"; empty without a table.
    QString String(int id) const;
    const QString& Section() const { return m_strSection; }

private:
    QString m_strSection;
    QWidget* m_pBody = nullptr;
    const CStringTable* m_pTable = nullptr;
    bool m_bPageInitialized = false;
};
