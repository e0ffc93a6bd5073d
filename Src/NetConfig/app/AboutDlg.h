// The About box: the program icon, the title line (bold, 20 pixels, blue), the version and
// build lines (bold, 12 pixels), two notice lines (12 pixels) and the About picture, all on
// white, with an OK button. Its texts are the string file's section "IDD_ABOUTBOX"; with no
// string table it keeps the texts of its layout.
#pragma once

#include <QDialog>

#include <memory>

class CStringTable;
namespace Ui {
class AboutDlg;
}

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(const CStringTable* table, QWidget* parent = nullptr);
    ~CAboutDlg() override;

private:
    std::unique_ptr<Ui::AboutDlg> m_ui;
};
