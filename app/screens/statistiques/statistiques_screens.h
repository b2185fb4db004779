#pragma once
// The three statistics screens of module 8: "KPIs", "Revenus" and "Top produits". Each has its own
// period (the month so far at opening), chosen in the period bar from four presets or a custom
// range, reads its figures through its own StatistiquesService on a worker and hands them to its
// tab; the key-figures screen prints the statistics report. A newer load's figures are never
// replaced by an older one's.

#include "models/statistiques.h"
#include "screens/statistiques/statistiques_etat.h"
#include "services/statistiques/statistiques_service.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <optional>

class DatabaseService;
class Horloge;
class Indicateur;
class KpiTab;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class RevenusTab;
class TopProduitsTab;
namespace listeperiode {
class EchecLecture;
}

// "Période : 1 mars – 15 mars", the custom-range button (a ring while loading), the preset chips
// and, when given, an extra button.
class PeriodeStatsBar : public QWidget {
    Q_OBJECT
public:
    explicit PeriodeStatsBar(QWidget* parent = nullptr);
    void definir(PresetPeriode preset, const QDate& debut, const QDate& fin, bool chargement);
    void definirExtra(QWidget* extra);

    QLabel* texte() const { return texte_; }
    QToolButton* boutonPersonnalise() const { return perso_; }
    // The chips in order: "Auj.", "Semaine", "Ce mois", "Cette année", then the custom one.
    QList<QPushButton*> puces() const { return puces_; }
    QPushButton* pucePersonnalisee() const { return pucePerso_; }

Q_SIGNALS:
    void presetChoisi(PresetPeriode p);
    void personnaliser();

private:
    QLabel* texte_ = nullptr;
    QToolButton* perso_ = nullptr;
    Indicateur* anneau_ = nullptr;
    QList<QPushButton*> puces_;
    QPushButton* pucePerso_ = nullptr;
    QHBoxLayout* ligneExtra_ = nullptr;
};

class EcranStatistiques : public QWidget {
    Q_OBJECT
public:
    PresetPeriode preset() const { return periode_.preset(); }
    QDate debut() const { return periode_.debut(); }
    QDate fin() const { return periode_.fin(); }
    bool chargement() const { return enCours_ > 0; }
    int chargementsTermines() const { return termines_; }
    PeriodeStatsBar* barre() const { return barre_; }

    void _applyPreset(PresetPeriode p);
    void _pickCustom();
    // As a range confirmed in the picker.
    void choisirPlage(const QDate& debut, const QDate& fin);
    void _load();

protected:
    EcranStatistiques(DatabaseService& db, const Horloge& horloge, const QString& nom, const QString& ecran,
                      QWidget* parent);
    void construire(int glyphe, const QString& titre, QWidget* onglet);
    // Starts the screen's reads for the period; `suite` stores them if the load is still the newest.
    virtual void lancer(int generation) = 0;
    virtual void montrer() = 0;
    // Ends a load: true when its results are to be stored.
    bool terminer(int generation);

    DatabaseService& db_;
    const Horloge& horloge_;
    StatistiquesService _svc;
    statsregles::PeriodeEtat periode_;
    PeriodeStatsBar* barre_ = nullptr;

private:
    QFrame* construireBandeTitre(int glyphe, const QString& titre);
    void rafraichirBarre();
    int generation_ = 0;
    int montree_ = 0;
    int enCours_ = 0;
    int termines_ = 0;
};

class KpiScreen : public EcranStatistiques {
    Q_OBJECT
public:
    KpiScreen(DatabaseService& db, const Horloge& horloge, QWidget* parent = nullptr);
    void _imprimer();

    const std::optional<StatKpis>& kpis() const { return kpis_; }
    const QList<StatCaveJour>& jours() const { return jours_; }
    const QList<StatModePaiement>& modes() const { return modes_; }
    const QList<StatProduit>& produits() const { return produits_; }
    KpiTab* onglet() const { return onglet_; }
    QPushButton* boutonImprimer() const { return imprimer_; }

protected:
    void lancer(int generation) override;
    void montrer() override;

private:
    KpiTab* onglet_ = nullptr;
    QPushButton* imprimer_ = nullptr;
    std::optional<StatKpis> kpis_;
    QList<StatCaveJour> jours_;
    QList<StatModePaiement> modes_;
    QList<StatProduit> produits_;
};

class RevenusScreen : public EcranStatistiques {
    Q_OBJECT
public:
    RevenusScreen(DatabaseService& db, const Horloge& horloge, QWidget* parent = nullptr);
    const QList<StatCaveJour>& jours() const { return jours_; }
    const QList<StatModePaiement>& modes() const { return modes_; }
    RevenusTab* onglet() const { return onglet_; }

protected:
    void lancer(int generation) override;
    void montrer() override;

private:
    RevenusTab* onglet_ = nullptr;
    QList<StatCaveJour> jours_;
    QList<StatModePaiement> modes_;
};

class TopProduitsScreen : public EcranStatistiques {
    Q_OBJECT
public:
    TopProduitsScreen(DatabaseService& db, const Horloge& horloge, QWidget* parent = nullptr);
    const QList<StatProduit>& produits() const { return produits_; }
    TopProduitsTab* onglet() const { return onglet_; }

protected:
    void lancer(int generation) override;
    void montrer() override;

private:
    TopProduitsTab* onglet_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QList<StatProduit> produits_;
};
