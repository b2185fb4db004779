#pragma once
// What a device page reads from the tab that holds it and asks of it. Each page is built again from the
// state after every change; the text fields outlive the pages and are only placed by them.

#include "screens/parametres/peripheriques_etat.h"

#include <functional>

class ChampTexte;
class QString;
class QWidget;
namespace peripheriques_ui {
class Tuile;
}

// The pages' buttons, carried out by the tab (each test first stores the settings).
enum class ActionPeripherique {
    testerImpression,
    testerFacture,
    scannerBluetooth,
    testerTiroir,
    testerAfficheur,
    detecterAfficheur,
    testerBalance,
    detecterTpe,
    ouvrirLienSdk,
};

class HotePeripheriques {
public:
    virtual const PeripheriquesEtat& etat() const = 0;
    // Writes into the settings, then builds the pages again.
    virtual void modifier(const std::function<void(TicketPrinterConfig&)>& f) = 0;
    // Writes into the settings and leaves the pages as they are (fields written at each keystroke).
    virtual void ecrire(const std::function<void(TicketPrinterConfig&)>& f) = 0;
    virtual void lancer(ActionPeripherique action) = 0;
    // Places the kept text field `nom` ("_ipCtrl"…) into `parent`.
    virtual ChampTexte* poser(const QString& nom, QWidget* parent) = 0;
    // A serial port chooser over the listed ports, which writes the choice through `poserPort`.
    virtual QWidget* selecteurPort(const QString& choisi,
                                   std::function<void(TicketPrinterConfig&, QString)> poserPort) = 0;
    // A tile built again after its choice changed moves from its old look (by its object name).
    virtual void suivreTuile(peripheriques_ui::Tuile* tuile) = 0;

protected:
    ~HotePeripheriques() = default;
};
