#pragma once
// The drink-credit screen: the consignations in progress of a period, the chosen one in detail, its
// withdrawal, exchange and (for an administrator, once expired) write-off, the tickets of each step,
// and the settled and written-off lists. Every read and write goes through AvoirsBoissonsService on a
// worker; the rules live in avoirs_boissons_etat.h.

#include "core/utils/horloge.h"
#include "models/avoir_boisson.h"
#include "screens/avoirs_boissons/avoirs_boissons_etat.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace listeperiode {
class EchecLecture;
}
class DatabaseService;
class ImprimanteTicket;
class SessionUtilisateur;
class BarrePeriode;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QVBoxLayout;
class QHBoxLayout;
class CartesConsignations;

// The consignations of a list, one row each.
class ConsignationsModel : public ModeleListe<AvoirBoissonConsignation> {
    Q_OBJECT
public:
    enum class Genre { enCours, soldees, declassees };
    enum Colonne { numero, date, troisieme, client, produits, reste };

    explicit ConsignationsModel(Genre genre, const Horloge& horloge, QObject* parent = nullptr);
    const QList<AvoirBoissonConsignation>& liste() const { return lignes(); }

    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    Genre genre_;
    const Horloge& horloge_;
};

class AvoirsBoissonsScreen : public QWidget {
    Q_OBJECT
public:
    AvoirsBoissonsScreen(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                         const Horloge& horloge, QWidget* parent = nullptr);

    void _chargerInitial();
    void _charger();
    QList<AvoirBoissonConsignation> _consignationsFiltrees() const;
    void _selectionner(const std::optional<AvoirBoissonConsignation>& c);
    void _rafraichirSelection();
    void _ouvrirDeconsignation();
    void _ouvrirEchange();
    void _declasserConsignation(const AvoirBoissonConsignation& c);
    void _ouvrirHistorique();
    void _ouvrirDeclassees();

    const std::optional<AvoirBoissonConsignation>& selection() const { return selection_; }
    bool chargement() const { return chargement_; }
    QDate debut() const;
    CartesConsignations* cartes() const { return cartes_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void afficher();
    QWidget* construireFiltres();
    QStackedWidget* construireCorps();
    QWidget* construireColonneListe(QWidget* large);
    void construireVolet(QWidget* large);
    void brancherFiltres();
    void disposerFiltres(bool large);
    void construireDetail();
    // Both tickets are read back from what the service stored, as a reprint is: another post may have
    // taken part of a line between the dialog and the write.
    void ticketRetrait(const QString& choix, qint64 numero);
    void ticketEchange(const QString& choix, qint64 id);

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    QList<AvoirBoissonConsignation> liste_;
    std::optional<AvoirBoissonConsignation> selection_;
    bool chargement_ = false;
    avoirsboissons::Validite validite_ = avoirsboissons::Validite::tous;

    BarrePeriode* periode_;
    QLineEdit* recherche_;
    QComboBox* validiteChoix_;
    QTimer* minuterie_;
    ConsignationsModel* modele_;
    QTableView* table_;
    CartesConsignations* cartes_;
    QLabel* vide_;
    listeperiode::EchecLecture* echec_ = nullptr;
    QWidget* attente_ = nullptr;
    QWidget* detail_;
    QVBoxLayout* detailContenu_;
    QStackedWidget* corps_;
    QWidget* retourDetail_;
    QLabel* pied_;
    QWidget* barreFiltres_;
    QWidget* colonneListe_;
    QHBoxLayout* corpsLarge_;
    QPushButton* actualiser_;
    QWidget* historique_;
    std::optional<bool> filtresLarges_;
};

namespace avoirsboissons {

// The ticket question after a recorded withdrawal or exchange, titled `message`: "Ignorer" (nothing),
// "Aperçu" ("apercu") or "Imprimer" ("imprimer") for `suite`.
void questionTicket(QWidget* ecran, const QString& message, std::function<void(const QString&)> suite);

}  // namespace avoirsboissons

// The settled ("soldees") or written-off ("declassees") consignations, read only.
class DialogConsignationsHistorique : public QObject {
    Q_OBJECT
public:
    static void ouvrir(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       const Horloge& horloge, bool declassees);
};
