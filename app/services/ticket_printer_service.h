#pragma once
// The post's device settings as the screens read them. The settings live in the post's preferences
// (keys beginning with "tp_"); they are read at the first call and kept until the device settings
// page saves new ones and calls invaliderConfig(). Safe from any thread.

#include <QString>

struct TicketPrinterConfig {
    bool balanceActive = false;           // tp_balance_actif: a scale is connected to this post
    bool etiquettePeseeActive = false;    // tp_etiq_pesee_actif: weighed-article labels are decoded
    QString factureSecondaireImprimante;  // tp_facture_secondaire: the post's invoice printer

    // The post decodes weights one way or the other.
    bool decodePoids() const { return balanceActive || etiquettePeseeActive; }
};

class TicketPrinterService {
public:
    TicketPrinterService() = delete;
    static TicketPrinterConfig config();
    // The next config() reads the preferences again.
    static void invaliderConfig();
};
