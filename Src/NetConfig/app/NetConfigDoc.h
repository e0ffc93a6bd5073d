// The document of the main window's two views. It holds no data: the devices live in the
// printer store (g_printerList), and the document is never loaded or saved.
//
// Thread contract: user-interface thread only.
#pragma once

class CNetConfigDoc {
public:
    // A new document always succeeds.
    bool OnNewDocument() { return true; }
};
