#pragma once
// What the settings pages share: the page frame (title bar with refresh over a loading indicator or
// the page's content), the titled section card and the three-state save button of the settings
// forms, labelled fields, switch rows, counter pills, avatars, the tab bar of the shop and packaging
// pages, and the reading and writing of the numbers typed in these forms.

#include "core/widgets/icones.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/parametres/parametres_service.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Indicateur;
class Interrupteur;
class QComboBox;
class QScrollArea;
class QLabel;
class QLayout;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class DatabaseService;
class SessionUtilisateur;

namespace parametres_ui {

// A whole number typed by the user (sign allowed); nothing otherwise.
std::optional<int> lireEntier(const QString& texte);
// 5 → "5", 2.5 → "2.50": without decimals when whole, with two otherwise.
QString formaterDecimal(double v);
// "0 banques", "1 banque", "2 banques": the plural for every count but exactly 1.
QString plurielSaufUn(qint64 n, const QString& mot);
// "0 serveur", "1 serveur", "2 serveurs": the plural from 2 on.
QString plurielDesDeux(qint64 n, const QString& mot);

// The layout helpers every screen shares, under the names the settings pages know them by.
using miseenpage::bouton;
using miseenpage::centrer;
using miseenpage::lisible;
using miseenpage::vider;
using miseenpage::zoneDefilante;

// The signed-in user's sub-right; none without a session.
bool aSousDroit(const SessionUtilisateur* session, Droit droit);

// Secondary text, wrapped.
QLabel* note(const QString& texte, QWidget* parent, int taillePx = 13);
// A bold caption.
QLabel* libelleGras(const QString& texte, QWidget* parent, int taillePx = 14);
// The red notice of a page whose configuration could not be read: it offers no save.
QLabel* bandeauLectureEchouee(QWidget* parent);
// The same notice with the page's own text (a list that could not be read).
QLabel* bandeauLectureEchouee(QWidget* parent, const QString& texte);
// The whole page of a load that ended without a configuration: the notice alone.
QWidget* pageLectureEchouee();
QWidget* pageLectureEchouee(const QString& texte);
// The page of a list whose read failed: « Impossible de lire <quoi> : … » and « Réessayer » (`relire`)
// over `liste`, the rows of the last good read, or alone when the list was never read.
QWidget* pageListeEchouee(const QString& quoi, bool injoignable, QWidget* liste, std::function<void()> relire);
// A thin horizontal rule in the theme's border colour.
QFrame* regle(QWidget* parent);

// The white waiting indicator of a form's validate button, hidden until `montrerAttente`.
Indicateur* attenteBouton(QPushButton* valider);
// While a save runs the button is disabled and blank, its indicator turning in its middle.
void montrerAttente(QPushButton* valider, Indicateur* attente);
// After a failed save: the indicator hidden, `texte` back on the button, the button enabled again.
void cacherAttente(QPushButton* valider, Indicateur* attente, const QString& texte);

}  // namespace parametres_ui

// The title bar of a settings page: a pictogram and the centred title, a refresh button at the
// right end.
class TitreBarParametres : public QWidget {
    Q_OBJECT
public:
    TitreBarParametres(icones::Glyphe g, const QString& titre, QWidget* parent = nullptr);
    QAbstractButton* boutonActualiser() const { return actualiser_; }
    QString titre() const;

Q_SIGNALS:
    void actualiser();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* titre_;
    QAbstractButton* actualiser_;
};

// A settings page: the title bar over a loading indicator or the page's content. The content is
// replaced at every load, so a refresh drops what was not saved.
class EcranParametres : public QWidget {
    Q_OBJECT
public:
    EcranParametres(DatabaseService& db, const SessionUtilisateur* session, const QString& cle, icones::Glyphe g,
                    const QString& titre, QWidget* parent = nullptr);
    ~EcranParametres() override;

    bool enChargement() const { return chargement_; }
    TitreBarParametres* titreBar() const { return titreBar_; }
    QWidget* contenu() const { return contenu_; }

Q_SIGNALS:
    // After each load has put the new content in place (tests).
    void charge();

protected:
    virtual void charger() = 0;
    ParametresService& service() { return *service_; }
    DatabaseService& db() const { return db_; }
    const SessionUtilisateur* session() const { return session_; }
    void montrerChargement();
    void montrerContenu(QWidget* w);
    // Shows the wait, reads the configuration on a worker, then hands it to `lue`; a failed read
    // shows the notice page instead.
    void chargerConfig(std::function<void(ConfigCave)> lue);

private:
    DatabaseService& db_;
    const SessionUtilisateur* session_;
    std::unique_ptr<ParametresService> service_;
    TitreBarParametres* titreBar_;
    QStackedWidget* pile_;
    QWidget* attente_;
    QWidget* contenu_ = nullptr;
    bool chargement_ = true;
};

// Two groups of a settings form: side by side in equal columns, 16 apart and aligned at their tops,
// while the width is at least `seuil`; one above the other, left group first, below it.
class DeuxColonnes : public QWidget {
    Q_OBJECT
public:
    // `largeurEmpilee`: the width of the centred column the stacked groups stand in (0: the full width).
    DeuxColonnes(QWidget* gauche, QWidget* droite, int seuil = 700, QWidget* parent = nullptr, int largeurEmpilee = 0);
    bool cote() const { return cote_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void disposer(bool cote);

    QWidget* gauche_;
    QWidget* droite_;
    class QGridLayout* grille_;
    int seuil_;
    int largeurEmpilee_;
    bool cote_ = false;
};

// A settings form's scrolling body: 20 of margin, the content centred and at most 1100 wide.
namespace parametres_ui {
QScrollArea* corpsFormulaire(QWidget* contenu, QWidget* parent);
}

// A card painted in the theme in force: the card background and its border, or a faded border for
// an inactive item.
class CartePeinte : public QFrame {
    Q_OBJECT
public:
    explicit CartePeinte(QWidget* parent = nullptr, int rayon = 12) : QFrame(parent), rayon_(rayon) {}
    void definirEstompee(bool oui) {
        estompee_ = oui;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int rayon_;
    bool estompee_ = false;
};

// A titled card of a settings form: a header band tinted with the accent colour holding the
// pictogram and the bold title (cut with an ellipsis), the children stacked under it.
class SectionCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHauteurEntete = 46;
    SectionCard(const QString& titre, icones::Glyphe g, RoleCouleur accent, QWidget* parent = nullptr);
    QVBoxLayout* contenu() const { return contenu_; }
    QString titre() const { return titre_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString titre_;
    icones::Glyphe glyphe_;
    RoleCouleur accent_;
    QVBoxLayout* contenu_;
};

// The save button of a settings form: enabled only while the form is modified and not saving.
class BoutonSave : public QPushButton {
    Q_OBJECT
public:
    explicit BoutonSave(QWidget* parent = nullptr);
    void definirEtat(bool enregistrement, bool modifie);

private:
    Indicateur* indicateur_;
};

// A settings tab that edits working copies of the loaded configuration: it knows whether they
// changed, runs one save at a time and never saves over a configuration that could not be read.
class OngletConfiguration : public QWidget {
    Q_OBJECT
public:
    using Fini = std::function<void(bool)>;
    // A save's outcome: done, or not with the service's refusal (empty when it gave none).
    using FiniSauver = std::function<void(bool ok, const QString& refus)>;
    using Sauver = std::function<void(const ConfigCave&, FiniSauver)>;

    // The configuration read again after a save; the working copies and unsaved changes stay.
    void definirConfig(const ConfigCave& config);
    // The loaded configuration with the tab's fields replaced.
    virtual ConfigCave configSaisie() const = 0;

    bool modifie() const { return modifie_; }
    bool enregistrement() const { return enregistrement_; }
    BoutonSave* boutonSave() const { return save_; }

protected:
    OngletConfiguration(ConfigCave config, QWidget* parent);
    void marquerModifie();
    virtual void majBouton();
    // The save button, alone on a row at the right of `v`.
    void poserBoutonSave(QVBoxLayout* v, QWidget* contenu);
    bool enregistrable() const { return save_ && !enregistrement_ && !config_.lectureEchouee(); }
    // Hands configSaisie() to `sauver`; a success clears the changed mark and shows `succes`.
    void enregistrer(const Sauver& sauver, const QString& succes);

    ConfigCave config_;
    BoutonSave* save_ = nullptr;
    bool modifie_ = false;
    bool enregistrement_ = false;
};

// A labelled text field with the message of its check under it.
class ChampTexte : public QWidget {
    Q_OBJECT
public:
    enum class Clavier { texte, telephone, email };
    ChampTexte(const QString& libelle, QWidget* parent = nullptr, Clavier clavier = Clavier::texte);
    QLineEdit* edit() const { return edit_; }
    QString texte() const;
    void definirTexte(const QString& t);
    // Shows the message under the field (none: clears it); answers whether the field is valid.
    bool definirErreur(const QString& message);
    QString erreur() const;
    // The required-field rule: a text empty after trimming reports `message`.
    bool validerRequis(const QString& message = QStringLiteral("Champ requis"));

private:
    QLineEdit* edit_;
    QLabel* erreur_;
};

// A labelled drop-down with the message of its check under it.
class ChampListe : public QWidget {
    Q_OBJECT
public:
    explicit ChampListe(const QString& libelle, QWidget* parent = nullptr);
    QComboBox* liste() const { return liste_; }
    bool definirErreur(const QString& message);
    QString erreur() const;

private:
    QComboBox* liste_;
    QLabel* erreur_;
};

// A bold title with its explanation under it and a switch at the right.
class LigneInterrupteur : public QWidget {
    Q_OBJECT
public:
    LigneInterrupteur(const QString& titre, const QString& explication, QWidget* parent = nullptr);
    Interrupteur* interrupteur() const { return interrupteur_; }
    QLabel* explication() const { return explication_; }

private:
    Interrupteur* interrupteur_;
    QLabel* explication_;
};

// A counter pill: pictogram and label in the pill's colour on a 10 % tint with a 30 % border.
class StatPill : public QWidget {
    Q_OBJECT
public:
    StatPill(const QString& texte, icones::Glyphe g, RoleCouleur couleur, QWidget* parent = nullptr);
    QString texte() const { return texte_; }
    void definirTexte(const QString& t);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString texte_;
    icones::Glyphe glyphe_;
    RoleCouleur couleur_;
};

// A round avatar with initials: the colour on a 15 % tint, or the muted grey when inactive.
class Avatar : public QWidget {
    Q_OBJECT
public:
    Avatar(const QString& initiales, QColor couleur, bool actif, QWidget* parent = nullptr, int diametre = 44);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString initiales_;
    QColor couleur_;
    bool actif_;
};

// The tab bar of the shop and packaging pages: centred items with a pictogram, a label, an optional
// count badge and an optional "modified" dot; the selected one is underlined.
class BarreOnglets : public QWidget {
    Q_OBJECT
public:
    explicit BarreOnglets(QWidget* parent = nullptr);
    int ajouter(icones::Glyphe g, const QString& libelle);
    // 0: no badge.
    void definirBadge(int index, int nombre);
    void definirPoint(int index, bool visible);
    int badge(int index) const;
    bool point(int index) const;
    int nombre() const;
    QString libelle(int index) const;
    int courant() const { return courant_; }
    void selectionner(int index);

Q_SIGNALS:
    void changement(int index);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<class OngletItem*> items_;
    int courant_ = 0;
};
