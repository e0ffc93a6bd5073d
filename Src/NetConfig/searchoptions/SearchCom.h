// The serial search dialog (resource IDD_SEARCH_COM, 170): the serial port the search
// examines and its line settings. The port list holds the serial ports that are present
// (COM1-COM256, in ascending number, each item's data its number); the other lists are the
// rows of the serial line table: baud rate 0-5, parity none, odd, even, flow control none,
// RTS/CTS, DTR/DSR.
//
// The caller loads the four COM_SETTINGS values; on OK Values() gives the selections. Without
// any serial port the port list is empty and OK gives port 1.
//
// Thread contract: user-interface thread only (the ports layer's presence test included).
#pragma once

#include <memory>

#include "ports/PortTypes.h"
#include "searchoptions/OptionsDialog.h"

class QComboBox;
namespace Ui {
class IDD_SEARCH_COM;
}

class CSearchCom : public COptionsDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 170;
    static constexpr int IDC_PORT = 1099;
    static constexpr int IDC_BAUDRATE = 1100;
    static constexpr int IDC_PARITY = 1101;
    static constexpr int IDC_FLOW_CONTROL = 1102;

    static constexpr int kBaudRates[] = {9600, 14400, 19200, 38400, 57600, 115200};

    explicit CSearchCom(const CStringTable* table, QWidget* parent = nullptr);
    ~CSearchCom() override;

    // Before the dialog is first shown: the port and line settings it opens with.
    void Load(const COM_SETTINGS& com) { m_com = com; }
    // The settings loaded, or the selections once OK has taken them.
    const COM_SETTINGS& Values() const { return m_com; }
    // The selected port's number (1 when none is selected) and the positions of the selected
    // line settings (0 when none is selected).
    COM_SETTINGS GetSelections() const;
    // Whether the selections differ from those the dialog opened with.
    bool IsChanged() override;

public slots:
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void FillPortList();

    std::unique_ptr<Ui::IDD_SEARCH_COM> m_ui;
    // The four lists, bound once.
    QComboBox* m_portList;
    QComboBox* m_baudRate;
    QComboBox* m_parity;
    QComboBox* m_flowControl;
    COM_SETTINGS m_com{1, 0, 0, 0};  // nPort, nBaudIndex, nParityIndex, nFlowIndex
    COM_SETTINGS m_atOpen{1, 0, 0, 0};
};
