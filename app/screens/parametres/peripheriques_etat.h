#pragma once
// What the devices tab shows besides the widgets: the settings copy it edits, what each test and search
// is doing, and their last outcomes. The rules that read the typed texts into the settings and word the
// searches' outcomes are here, testable without a window.

#include "services/impression/resultats_peripheriques.h"
#include "services/impression/ticket_printer_config.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct PeripheriquesEtat {
    std::optional<TicketPrinterConfig> config;
    bool chargement = true;
    bool sauvegardeEnCours = false;
    bool testImpressionEnCours = false;
    bool testFactureEnCours = false;
    bool testTiroirEnCours = false;
    bool testAfficheurEnCours = false;
    bool testBalanceEnCours = false;
    bool detectionAfficheurEnCours = false;
    bool detectionTpeEnCours = false;
    bool scanBluetoothEnCours = false;
    bool scanPortsEnCours = false;
    std::optional<QString> resultatDetectionAfficheur;
    std::optional<QString> resultatTestCodeBarre;
    std::optional<QString> resultatDetectionTpe;
    QList<AppareilBluetooth> appareilsBluetooth;
    bool bluetoothScanne = false;
    QString raisonBluetooth;  // why the last scan found nothing, when the channel said
    QStringList imprimantes;
    QStringList portsCom;
};

namespace peripheriquesecran {

// The trimmed text as a decimal integer; nothing for anything else.
std::optional<qint64> entierDecimal(const QString& texte);

// Copies the text fields into the settings; `texte` gives a field's text by its name ("_ipCtrl"…). An
// unreadable printer port is 9100; an unreadable terminal port or delay keeps the value held.
void copierChampsTexte(TicketPrinterConfig& c, const std::function<QString(const char*)>& texte);

// Only an http or https address with a host opens.
bool lienTelechargementValide(const QString& lien);

QString texteDetectionAfficheur(const std::optional<QString>& reponse);
QString texteDetectionTpe(const std::optional<QString>& modele);
// What the barcode reader's test zone shows for a scanned code, or nothing for a blank one.
std::optional<QString> texteCodeLu(const QString& saisie, const QDateTime& moment);

}  // namespace peripheriquesecran
