#pragma once
// The settings page "Périphériques": the post's devices (receipt printer, drawer, customer display,
// barcode reader, scale, payment terminal), found, configured and tested. The settings belong to this
// post: they live in its preferences, never in the database. The page reads the shop record, whose
// name, phone, address and currency the tab copies into the device settings when it stores them.
//
// The tab edits one copy of the settings; every switch, button and list writes into it at once and
// the pages are built again, while the text fields are copied into it only when it is stored (at
// saving and before each device test, which therefore also saves every change made so far). Each
// store empties the settings copy of the post's printer object the page is handed, so the till, the
// automatic printer and the tests read what was stored.

#include "core/utils/horloge.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/parametres/hote_peripheriques.h"
#include "screens/parametres/peripheriques_etat.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class BarreOnglets;
namespace peripheriques_ui {
class Tuile;
}
class ChampTexte;
class ImprimanteTicket;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class ImpressionTicketTab : public QWidget, private HotePeripheriques {
    Q_OBJECT
public:
    // `session`: whose sub-rights choose the pages shown; `imprimante`: the post's printer, which the
    // tests go through; `horloge`: the time of the test ticket and of the scanner's test.
    ImpressionTicketTab(const SessionUtilisateur* session, ImprimanteTicket& imprimante, const QString& nomBoutique,
                        const QString& telephoneBoutique, const QString& adresseBoutique, const QString& deviseBoutique,
                        const Horloge& horloge, QWidget* parent = nullptr);
    ~ImpressionTicketTab() override;

    // The pages in their fixed order: key, tab label, sub-right.
    struct Page {
        const char* cle;
        const char* libelle;
        Droit droit;
    };
    static const QList<Page>& pages();

    const QStringList& clesVisibles() const { return _visibleKeys; }
    bool chargement() const { return etat_.chargement; }
    const std::optional<TicketPrinterConfig>& config() const { return etat_.config; }
    const QStringList& imprimantes() const { return etat_.imprimantes; }
    const QStringList& portsCom() const { return etat_.portsCom; }
    // The text field editing a settings field, by its name ("_ipCtrl", "_tpeGabaritCtrl"…).
    QLineEdit* champ(const QString& nom) const;
    // Shows the page of `cle` when it is visible.
    void montrerPage(const QString& cle);

    // The actions of the pages' buttons.
    void _sauvegarder();
    void _testerImpression();
    void _testerFacture();
    void _testerTiroir();
    void _scannerBluetooth();
    void _scannerPortsCom();
    void _testerAfficheur();
    void _detecterAfficheur();
    void _testerBalance();
    void _detecterTpe();
    // Opens the stored SDK link in the web browser; anything but an http or https address does nothing.
    void ouvrirLienSdk();
    static bool lienTelechargementValide(const QString& lien);

Q_SIGNALS:
    // After each build of the pages (tests).
    void redessine();

private:
    QStringList _calculerClesVisibles() const;
    void _init();
    void construire();
    void redessiner();
    void copierChampsTexte();
    void copierBoutique();
    // Stores a copy of the settings on a worker, empties the printer's copy, runs `test` with the
    // printer, and shows its outcome.
    template <class Test, class Fin>
    void stockerPuis(bool PeripheriquesEtat::*drapeau, Test test, Fin fin);
    void bandeau(const std::optional<QString>& erreur, const QString& succes);
    QWidget* construirePage(const QString& cle);

    // What the pages read and ask.
    const PeripheriquesEtat& etat() const override { return etat_; }
    void modifier(const std::function<void(TicketPrinterConfig&)>& f) override;
    void ecrire(const std::function<void(TicketPrinterConfig&)>& f) override;
    void lancer(ActionPeripherique action) override;
    ChampTexte* poser(const QString& nom, QWidget* parent) override;
    QWidget* selecteurPort(const QString& choisi,
                           std::function<void(TicketPrinterConfig&, QString)> poserPort) override;
    void suivreTuile(peripheriques_ui::Tuile* tuile) override;

    const SessionUtilisateur* session_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    const QString nomBoutique;
    const QString telephoneBoutique;
    const QString adresseBoutique;
    const QString deviseBoutique;

    QStringList _visibleKeys;
    PeripheriquesEtat etat_;
    QHash<QString, bool> tuilesDessinees_;

    // The 15 text fields, kept across the builds of the pages.
    QHash<QString, ChampTexte*> champs_;
    QStackedWidget* pile_ = nullptr;
    BarreOnglets* _sousOnglets = nullptr;
    QStackedWidget* pagesPile_ = nullptr;
    QHash<QString, QScrollArea*> zones_;
    QPointer<QWidget> contenu_;
    QPointer<QWidget> save_;
};

class PeripheriquesScreen : public EcranParametres {
    Q_OBJECT
public:
    PeripheriquesScreen(DatabaseService& db, const SessionUtilisateur* session, ImprimanteTicket& imprimante,
                        const Horloge& horloge, const QString& cle, QWidget* parent = nullptr);
    ImpressionTicketTab* onglet() const { return onglet_; }
    const std::optional<ConfigCave>& config() const { return _config; }

protected:
    void charger() override;

private:
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    std::optional<ConfigCave> _config;
    QPointer<ImpressionTicketTab> onglet_;
};
