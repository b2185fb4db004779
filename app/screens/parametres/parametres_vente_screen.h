#pragma once
// The sale settings page: how pending sales reach the registers, discounts, payment means, batch
// sale, the display of set-aside stock, the validity of credit notes, and the mobile-payment codes
// printed on order slips. The options are working copies saved together as a full copy of the loaded
// configuration; the codes are written one by one, at once. A configuration that could not be read
// is shown with a notice and never saved.

#include "core/widgets/tache.h"
#include "models/parametres.h"
#include "screens/parametres/composants_parametres.h"

#include <QPointer>

#include <functional>
#include <optional>

class Interrupteur;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
namespace listeperiode {
class EchecLecture;
}

// The duration of a validity: "Durée illimitée", or a number of days or months.
class ChampDuree : public QWidget {
    Q_OBJECT
public:
    ChampDuree(int valeur, const QString& unite, QWidget* parent = nullptr);
    QCheckBox* illimite() const { return illimite_; }
    QLineEdit* valeur() const { return valeur_; }
    QComboBox* unite() const { return unite_; }
    // 0 when unlimited or not a whole number.
    int valeurSaisie() const;
    QString uniteSaisie() const { return uniteTexte_; }

Q_SIGNALS:
    void modifie();

private:
    void majVisibilite();

    QCheckBox* illimite_;
    QWidget* ligne_;
    QLineEdit* valeur_;
    QComboBox* unite_;
    QString uniteTexte_;
};

class ParametresVenteTab : public OngletConfiguration {
    Q_OBJECT
public:
    using ChargerCodes = std::function<void(std::function<void(tache::Issue<QList<CodePaiementMobile>>)>)>;
    using SauverCode = std::function<void(const CodePaiementMobile&, Fini)>;
    using SupprimerCode = std::function<void(qint64, Fini)>;

    ParametresVenteTab(ConfigCave config, Sauver sauver, ChargerCodes chargerCodes, SauverCode sauverCode,
                       SupprimerCode supprimerCode, QWidget* parent = nullptr);

    ConfigCave configSaisie() const override;
    void sauvegarder();
    void ouvrirCode(std::optional<CodePaiementMobile> code);
    void supprimerCode(const CodePaiementMobile& code);

    const QList<CodePaiementMobile>& codes() const { return codes_; }
    DeuxColonnes* colonnes() const { return colonnes_; }

    // The controls, for those who drive the page.
    QButtonGroup* routage() const { return routage_; }
    Interrupteur* remise() const { return remise_; }
    QLineEdit* remisePct() const { return remisePct_; }
    QWidget* blocRemise() const { return blocRemise_; }
    Interrupteur* mobileMoney() const { return mobileMoney_; }
    Interrupteur* carte() const { return carte_; }
    Interrupteur* venteLot() const { return venteLot_; }
    QWidget* blocVenteLot() const { return blocVenteLot_; }
    QComboBox* visiblePour() const { return visiblePour_; }
    QComboBox* sansCasier() const { return sansCasier_; }
    Interrupteur* cocheDefaut() const { return cocheDefaut_; }
    QComboBox* stockType() const { return stockType_; }
    Interrupteur* venteReserve() const { return venteReserve_; }
    QWidget* blocReserve() const { return blocReserve_; }
    QComboBox* affichageReserve() const { return affichageReserve_; }
    ChampDuree* dureeBoisson() const { return dureeBoisson_; }
    ChampDuree* dureeMonnaie() const { return dureeMonnaie_; }

private:
    // The form's sections, each built into its column.
    SectionCard* sectionAttente(QWidget* colonne);
    SectionCard* sectionRemises(QWidget* colonne);
    SectionCard* sectionPaiements(QWidget* colonne);
    SectionCard* sectionCodes(QWidget* colonne);
    SectionCard* sectionLot(QWidget* colonne);
    SectionCard* sectionReserve(QWidget* colonne);
    SectionCard* sectionMonnaie(QWidget* colonne);
    void suivreModifications();
    void majVisibilite();
    void chargerCodes();
    void afficherCodes();

    Sauver sauver_;
    ChargerCodes chargerCodes_;
    SauverCode sauverCode_;
    SupprimerCode supprimerCode_;
    bool chargementCodes_ = true;
    QList<CodePaiementMobile> codes_;

    // Working copies of the options shown by lists, kept even when the stored text is none of theirs.
    QString routageCaisse_, visiblePourTexte_, sansCasierTexte_, stockTypeTexte_, affichageReserveTexte_;

    QButtonGroup* routage_;
    Interrupteur* remise_;
    QLineEdit* remisePct_;
    QWidget* blocRemise_;
    Interrupteur* mobileMoney_;
    Interrupteur* carte_;
    QVBoxLayout* listeCodes_;
    listeperiode::EchecLecture* echecCodes_;
    Interrupteur* venteLot_;
    QWidget* blocVenteLot_;
    QComboBox* visiblePour_;
    QComboBox* sansCasier_;
    Interrupteur* cocheDefaut_;
    QComboBox* stockType_;
    Interrupteur* venteReserve_;
    QWidget* blocReserve_;
    QComboBox* affichageReserve_;
    ChampDuree* dureeBoisson_;
    ChampDuree* dureeMonnaie_;
    DeuxColonnes* colonnes_;
};

class ParametresVenteScreen : public EcranParametres {
    Q_OBJECT
public:
    ParametresVenteScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                          QWidget* parent = nullptr);
    ParametresVenteTab* onglet() const { return onglet_; }

protected:
    void charger() override;

private:
    std::optional<ConfigCave> config_;
    QPointer<ParametresVenteTab> onglet_;
};
