#pragma once
// "Arrêt de caisse": the running session of a register (everything recorded on it since its last
// active closing) and the only place where a closing is made. A user whose session carries a register
// sees that one only; any other user first picks one among the active registers. The closing right shows
// the lock and closing buttons. The lock this screen holds belongs to the register shown: it is
// released when the closing dialog closes, on "Annuler le blocage", when another register is shown
// and when the screen goes away.

#include "core/utils/horloge.h"
#include "models/arret_caisse.h"
#include "models/parametres.h"
#include "screens/caisse/arret_snapshot.h"
#include "services/caisse/caisse_service.h"
#include "services/impression/ticket_printer_config.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class DatabaseService;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ImprimanteTicket;
class SessionUtilisateur;

class EnCoursScreen : public QWidget {
    Q_OBJECT
public:
    // The clock dates the closing it stores and prints.
    EnCoursScreen(DatabaseService* db, const SessionUtilisateur* session, ImprimanteTicket& imprimante, QWidget* parent,
                  const Horloge& horloge);
    ~EnCoursScreen() override;
    // Run after each closing stored from this screen, without waiting for it.
    void definirApresArret(std::function<void()> f) { apresArret_ = std::move(f); }

    void _charger();
    void _chargerCaissesActives();
    void _chargerVueGlobale();
    void _selectionnerCaisse(std::optional<qint64> id);
    void _chargerTiroirConfig();
    void _ouvrirTiroirManuel();
    void _bloquerCaisse();
    void _debloquerCaisse();
    void _faireLArret();
    void _imprimerArret(const _ArretSnapshot& s);
    void _imprimerArretA4A5(const _ArretSnapshot& s, const ConfigCave& boutique);

    std::optional<qint64> caisseAffichee() const;
    QString _nomCaisseAffichee() const;
    bool verrouille() const { return verrouille_; }
    bool blocage() const { return blocage_; }
    bool chargement() const { return chargement_; }
    bool chargementGlobal() const { return chargementGlobal_; }
    const std::optional<CaisseArretData>& totaux() const { return data_; }
    const QMap<qint64, std::optional<CaisseArretData>>& totauxGlobaux() const { return globaux_; }
    const std::optional<_ArretSnapshot>& dernierSnapshot() const { return snapshot_; }
    // Loads finished (each register read and each global view), for tests that wait on them.
    int chargementsTermines() const { return chargementsTermines_; }
    bool vueGlobale() const { return !caisseAffichee().has_value(); }
    QWidget* contenu() const { return contenu_; }

private:
    void construire();
    void afficher();
    QWidget* _construireVueGlobale();
    QWidget* _construireContenu();
    QWidget* tuile(const Caisse& c);
    QWidget* barreInformation(const CaisseArretData& d);
    QWidget* chiffres(const CaisseArretData& d);
    // 1: print the ticket, 2: its preview, 3: the A4/A5 document's choice.
    void _imprimerTicket(const _ArretSnapshot& s, int choix);
    void relacher(qint64 caisseId);
    int largeurUtile() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    DatabaseService* db_;
    const SessionUtilisateur* session_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    std::function<void()> apresArret_;
    std::optional<CaisseService> service_;
    std::optional<qint64> caissePropre_;
    std::optional<qint64> caisseChoisie_;
    std::optional<CaisseArretData> data_;
    bool chargement_ = false;
    QList<Caisse> caisses_;
    // The active registers' last read failed (true: the server out of reach); the tiles stay.
    std::optional<bool> echecCaisses_;
    QMap<qint64, std::optional<CaisseArretData>> globaux_;
    bool chargementGlobal_ = false;
    std::optional<TicketPrinterConfig> tiroirConfig_;
    bool tiroir_ = false;
    bool verrouille_ = false;
    std::optional<qint64> caisseVerrouillee_;  // the register whose lock this screen holds
    bool blocage_ = false;
    std::optional<_ArretSnapshot> snapshot_;
    int chargementsTermines_ = 0;
    int dispositionLargeur_ = -1;

    QScrollArea* zone_ = nullptr;
    QWidget* contenu_ = nullptr;
};
