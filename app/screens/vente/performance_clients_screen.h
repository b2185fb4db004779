#pragma once
// "Performance des clients": the clients ranked by what they bought over a period (closed sale
// documents), with counts, totals, the current balance and the average basket, a footer of totals
// and the printed ranking. A table from 700 pixels wide, cards below. Choosing a date does not
// reload; "Actualiser" and the refresh icon do.

#include "core/utils/horloge.h"
#include "models/performance_client.h"
#include "services/vente/performance_clients_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QMargins>
#include <QWidget>

#include <optional>

namespace listeperiode {
class EchecLecture;
}
class BarrePeriode;
class DatabaseService;
class DeuxRangs;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

class PerformanceModel : public ModeleListe<PerformanceClient> {
    Q_OBJECT
public:
    enum Colonne {
        ColRang,
        ColClient,
        ColTel,
        ColVentes,
        ColTotal,
        ColPaye,
        ColReste,
        ColSolde,
        ColPanier,
        NbColonnes
    };
    enum Roles { RangRole = Qt::UserRole + 1 };
    using ModeleListe::ModeleListe;

    const QList<PerformanceClient>& rangs() const { return lignes(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : NbColonnes; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
};

class PerformanceClientsScreen : public QWidget {
    Q_OBJECT
public:
    // `horloge`: the day the period starts from (this month up to now).
    PerformanceClientsScreen(DatabaseService* db, const Horloge& horloge, QWidget* parent = nullptr);

    void _charger();
    void _imprimerListe();

    Montant _totalGeneral() const;
    Montant _totalPaye() const;
    Montant _totalReste() const;
    Montant _totalSolde() const;

    const QList<PerformanceClient>& performances() const { return modele_->rangs(); }
    bool chargement() const { return _chargement; }
    int chargementsTermines() const { return chargementsTermines_; }
    QDate du() const { return _du.date(); }
    QDate au() const { return _au.date(); }
    // As a chosen date: shown at once, no reload.
    void definirDu(const QDate& d);
    void definirAu(const QDate& d);
    bool estEtroit() const { return etroit_; }
    PerformanceModel* modele() const { return modele_; }
    QPushButton* boutonImprimer() const { return imprimer_; }
    QPushButton* boutonActualiser() const { return actualiser_; }
    QLabel* textePeriode() const { return periode_; }
    QLabel* compte() const { return compte_; }
    QString etatListe() const;  // "chargement", "vide", "table" or "cartes"
    QList<QLabel*> totauxPied() const { return {totalGeneral_, totalPaye_, totalReste_, totalSolde_}; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    QWidget* construireBarre();
    QWidget* construireFiltres();
    void construirePile();
    QWidget* construirePied();
    static QMargins margesPied(bool etroit);
    void rafraichir();

    DatabaseService* db_;
    const Horloge& horloge_;
    std::optional<PerformanceClientsService> _service;
    bool _chargement = false;
    int chargementsTermines_ = 0;
    QDateTime _du;
    QDateTime _au;
    bool etroit_ = false;

    PerformanceModel* modele_ = nullptr;
    BarrePeriode* barrePeriode_ = nullptr;
    QPushButton* actualiser_ = nullptr;
    QPushButton* imprimer_ = nullptr;
    QLabel* periode_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QWidget* attente_ = nullptr;
    QLabel* vide_ = nullptr;
    QTableView* table_ = nullptr;
    QListView* cartes_ = nullptr;
    QLabel* compte_ = nullptr;
    QLabel* totalGeneral_ = nullptr;
    QLabel* totalPaye_ = nullptr;
    QLabel* totalReste_ = nullptr;
    QLabel* totalSolde_ = nullptr;
    DeuxRangs* dispositionPied_ = nullptr;
};
