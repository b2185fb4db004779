#pragma once
// The bodies of the three statistics screens. Each draws only what its screen hands it after a load
// and reads nothing itself:
// - KpiTab: the figure cards (three with a trend against the previous period), the figures of the
//   moment, the net profit band, the payment modes, the turnover curve, the recap and the glossary;
// - RevenusTab: the total received and the average per day, the payment modes, the turnover bars;
// - TopProduitsTab: the ranked products with their shares, bars and the total.

#include "models/statistiques.h"

#include <QList>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace stats {
class ModesPaiementSection;
class LegendeStatistiques;
}  // namespace stats
class CourbeCa;
class BarresCaChart;

// A scrolled column rebuilt at each hand-over; "chargement", "vide" or "contenu" says what it shows.
class OngletStats : public QWidget {
    Q_OBJECT
public:
    explicit OngletStats(QWidget* parent = nullptr);
    QString etat() const { return etat_; }

protected:
    // A fresh column to fill, the previous one gone.
    QVBoxLayout* recommencer(const QString& etat);
    void montrerAttente();
    QScrollArea* defilement_ = nullptr;
    QString etat_;
};

class KpiTab : public OngletStats {
    Q_OBJECT
public:
    explicit KpiTab(QWidget* parent = nullptr);
    void definir(const std::optional<StatKpis>& kpis, const QList<StatCaveJour>& jours,
                 const QList<StatModePaiement>& modes, bool chargement);
    stats::ModesPaiementSection* sectionModes() const { return modes_; }
    CourbeCa* courbe() const { return courbe_; }
    stats::LegendeStatistiques* glossaire() const { return glossaire_; }

private:
    stats::ModesPaiementSection* modes_ = nullptr;
    CourbeCa* courbe_ = nullptr;
    stats::LegendeStatistiques* glossaire_ = nullptr;
};

class RevenusTab : public OngletStats {
    Q_OBJECT
public:
    explicit RevenusTab(QWidget* parent = nullptr);
    void definir(const QList<StatCaveJour>& jours, const QList<StatModePaiement>& modes, bool chargement);
    BarresCaChart* barres() const { return barres_; }
    stats::ModesPaiementSection* sectionModes() const { return modes_; }

private:
    BarresCaChart* barres_ = nullptr;
    stats::ModesPaiementSection* modes_ = nullptr;
};

class TopProduitsTab : public OngletStats {
    Q_OBJECT
public:
    explicit TopProduitsTab(QWidget* parent = nullptr);
    void definir(const QList<StatProduit>& produits, bool chargement);
};
