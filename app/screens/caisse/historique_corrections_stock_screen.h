#pragma once
// "Historique des corrections de stock": the stock verifications of a period, pending and consumed
// by a closing, for one till or all, with their status; a row opens its lines. Read-only.

#include "core/utils/horloge.h"
#include "models/correction_stock.h"
#include "models/parametres.h"
#include "services/caisse/correction_stock_service.h"

#include <QDate>
#include <QWidget>

#include <optional>

namespace listeperiode {
class EchecLecture;
}
class BarrePeriode;
class DatabaseService;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class HistoriqueCorrectionsStockScreen : public QWidget {
    Q_OBJECT
public:
    // The clock gives the period shown at opening.
    explicit HistoriqueCorrectionsStockScreen(DatabaseService* db, QWidget* parent, const Horloge& horloge);

    void _charger();
    void definirPeriode(const QDate& debut, const QDate& fin);
    void choisirCaisse(std::optional<qint64> caisseId);
    void _voirDetail(const CorrectionStock& c);

    const QList<CorrectionStock>& corrections() const { return corrections_; }
    QDate debut() const { return debut_; }
    QDate fin() const { return fin_; }
    QLabel* statut() const { return statut_; }
    QComboBox* listeCaisses() const { return caisses_; }
    int chargementsTermines() const { return chargements_; }
    // The second line of a row: "Jour du …", the date and time, the till, those that exist.
    static QString ligneSecondaire(const CorrectionStock& c);
    static QString badge(const CorrectionStock& c);

private:
    void construire();
    void afficher();

    DatabaseService* db_;
    const Horloge& horloge_;
    std::optional<CorrectionStockLecture> service_;
    QList<CorrectionStock> corrections_;
    std::optional<qint64> caisse_;
    bool chargement_ = false;
    QDate debut_;
    QDate fin_;
    int chargements_ = 0;

    BarrePeriode* barrePeriode_ = nullptr;
    QComboBox* caisses_ = nullptr;
    QLabel* statut_ = nullptr;
    QWidget* indicateur_ = nullptr;
    QVBoxLayout* lignes_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QWidget* contenu_ = nullptr;
};
