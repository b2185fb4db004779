#pragma once
// The settings page "Caisse de vente": the shop's cash registers (added, renamed, switched on and
// off by the holders of 917 and 918) and the shop-wide single-cashier switch. The page loads the
// registers and the configuration when it opens and on refresh; after an add or an edit it reads the
// registers again. A configuration that could not be read is never saved: the switch is not offered.

#include "models/parametres.h"
#include "core/widgets/interrupteur.h"
#include "screens/parametres/composants_parametres.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

// The list of registers. The page hands it the registers and two operations; the tab reads the
// signed-in user's sub-rights each time it draws its rows.
class CaissesTab : public QWidget {
    Q_OBJECT
public:
    using Fini = std::function<void(bool)>;
    // A save's outcome: done, or not with the service's refusal (empty when it gave none).
    using FiniSauver = std::function<void(bool ok, const QString& refus)>;
    using OpSauver = std::function<void(const Caisse&, FiniSauver)>;
    using OpActiver = std::function<void(qint64 id, bool actif, Fini)>;

    // `session`: whose rights allow adding and editing.
    CaissesTab(const SessionUtilisateur* session, QList<Caisse> caisses, OpSauver sauver, OpActiver activer,
               QWidget* parent = nullptr);
    void definirCaisses(QList<Caisse> caisses);
    const QList<Caisse>& caisses() const { return caisses_; }
    QPushButton* boutonAjouter() const { return ajouter_; }

    // "Ajouter": a register named after the count of the list, saved at once.
    void creerCaisse();
    // The edit dialog of one register.
    void ouvrirFormulaire(const Caisse& caisse);

private:
    void construireLignes();

    const SessionUtilisateur* session_;
    QList<Caisse> caisses_;
    OpSauver sauver_;
    OpActiver activer_;
    QPushButton* ajouter_ = nullptr;
    QVBoxLayout* lignes_ = nullptr;
};

class CaisseVenteScreen : public EcranParametres {
    Q_OBJECT
public:
    CaisseVenteScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                      QWidget* parent = nullptr);

    CaissesTab* onglet() const { return onglet_; }
    Interrupteur* interrupteurCaissierUnique() const { return caissierUnique_; }
    const std::optional<ConfigCave>& config() const { return config_; }
    bool enregistrementConfig() const { return enregistrement_; }

protected:
    void charger() override;

private:
    void construire();
    void toggleCaissierUnique(bool actif);
    void majCarteCaissier();

    QList<Caisse> caisses_;
    std::optional<ConfigCave> config_;
    std::optional<bool> echecCaisses_;  // the last read failed: whether the server was out of reach
    bool enregistrement_ = false;
    QPointer<CaissesTab> onglet_;
    QPointer<Interrupteur> caissierUnique_;
    QPointer<QWidget> attenteCaissier_;
    QPointer<QLabel> explicationCaissier_;
};
