#pragma once
// The shop page: the identity, address, contacts, legal identifiers and logo of the shop record on
// the "Informations" tab (929), the banks and bank accounts on "Comptes Bancaires" (930). The logo is
// written at once; every other field when the save button is pressed, as a full copy of the loaded
// configuration. A configuration that could not be read is shown with a notice and never saved.

#include "core/widgets/dialogues_systeme.h"
#include "core/widgets/tache.h"
#include "models/parametres.h"
#include "screens/parametres/composants_parametres.h"

#include <QPointer>
#include <QMap>
#include <QStringList>

#include <functional>
#include <optional>

class ApercuLogo;
class EditeurBanques;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

class BoutiqueTab : public OngletConfiguration {
    Q_OBJECT
public:
    struct Operations {
        Sauver sauverConfig;
        std::function<void(const QByteArray&, std::function<void(std::optional<QString>)>)> uploadLogo;
        // Clears the logo, then hands the configuration read again to the tab (definirConfig).
        std::function<void(Fini)> supprimerLogo;
        std::function<void(std::function<void(tache::Issue<QList<Banque>>)>)> getBanques;
        std::function<void(std::function<void(tache::Issue<QList<CompteBancaire>>)>)> getComptes;
        std::function<void(const Banque&, Fini)> sauverBanque;
        std::function<void(qint64, Fini)> supprimerBanque;
        std::function<void(const CompteBancaire&, Fini)> sauverCompte;
        std::function<void(qint64, Fini)> supprimerCompte;
    };

    // `session`: whose rights choose the tabs shown; the logo's file comes through `dialogues`.
    BoutiqueTab(const SessionUtilisateur* session, ConfigCave config, Operations ops, DialoguesSysteme& dialogues,
                QWidget* parent = nullptr);

    // "infos" with 929, "comptes" with 930, in that order.
    QStringList calculerClesVisibles() const;
    const QStringList& clesVisibles() const { return cles_; }
    BarreOnglets* onglets() const { return onglets_; }
    EditeurBanques* banques() const { return banques_; }

    ConfigCave configSaisie() const override;
    void sauvegarderInfo();
    // The open-file dialog, then televerserLogo with the chosen file.
    void choisirLogo();
    void choisirLogoFichier(const QString& chemin);
    // The size check, then the upload.
    void televerserLogo(const QByteArray& octets);
    void supprimerLogo();
    bool aUnLogo() const { return !logoData_.isEmpty() || !logoUrl_.isEmpty(); }

    bool logoOccupe() const { return logoOccupe_; }
    QString devise() const { return devise_; }
    QString logoData() const { return logoData_; }
    ChampTexte* champ(const QString& nom) const;
    ChampListe* pays() const { return pays_; }
    QLabel* boiteDevise() const { return boiteDevise_; }
    QPushButton* boutonChoisirLogo() const { return choisirLogo_; }
    QPushButton* boutonSupprimerLogo() const { return supprimerLogo_; }
    DeuxColonnes* colonnes() const { return colonnes_; }

private:
    QWidget* construireInformations();
    ChampTexte* nouveauChamp(const QString& cle, const QString& libelle, QWidget* parent,
                             ChampTexte::Clavier clavier = ChampTexte::Clavier::texte);
    SectionCard* construireIdentite(QWidget* parent);
    SectionCard* construireLogo(QWidget* parent);
    SectionCard* construireLocalisation(QWidget* parent);
    SectionCard* construireContact(QWidget* parent);
    SectionCard* construireLegales(QWidget* parent);
    void remplirChamps();
    void brancherInformations();
    void majBouton() override;
    void majLogo();

    const SessionUtilisateur* session_;
    Operations ops_;
    DialoguesSysteme& dialogues_;
    QStringList cles_;
    BarreOnglets* onglets_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    EditeurBanques* banques_ = nullptr;
    int indexInfos_ = -1;
    int indexComptes_ = -1;

    QMap<QString, ChampTexte*> champs_;
    ChampListe* pays_ = nullptr;
    std::optional<QString> paysChoisi_;
    QString devise_;
    QString logoUrl_, logoData_;
    QLabel* boiteDevise_ = nullptr;
    ApercuLogo* apercu_ = nullptr;
    QPushButton* choisirLogo_ = nullptr;
    QPushButton* supprimerLogo_ = nullptr;
    QCheckBox* logoTickets_ = nullptr;
    QCheckBox* logoPdf_ = nullptr;
    DeuxColonnes* colonnes_ = nullptr;
    bool logoOccupe_ = false;
};

class BoutiqueScreen : public EcranParametres {
    Q_OBJECT
public:
    // `dialogues`: the logo's file dialog.
    BoutiqueScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                   DialoguesSysteme& dialogues, QWidget* parent = nullptr);
    BoutiqueTab* onglet() const { return onglet_; }

protected:
    void charger() override;

private:
    DialoguesSysteme& dialogues_;
    std::optional<ConfigCave> config_;
    QPointer<BoutiqueTab> onglet_;
};
