/*
 * Gives the account editors and list pages their common rules and widgets. The helpers in
 * `comptes` turn typed text into names, identifiers, messages and labels, and build form fields
 * that `verifierChamps` later checks together. A focus filter links the name field to the
 * identifier field and remembers what it suggested. `OngletComptes` reads a list it does not own:
 * a search, or the answer to a switch or a deletion, ends in `rafraichir`, which a subclass can
 * build from `reprendreListe` and `ajouterCarte`. `disposer` has to run before any of these, since
 * it creates the column they fill.
 */
#include "screens/parametres/comptes_communs.h"

#include "core/utils/recherche.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "platform/installation.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/parametres/glyphes_parametres.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace pu = parametres_ui;

namespace comptes {

void signalerEchec(QWidget* editeur, const Enregistrement& issue) {
    BarreMessage::erreur(editeur,
                         issue.refus.isEmpty() ? QStringLiteral("Erreur lors de l'enregistrement") : issue.refus);
}

// The whole word is lower-cased before capitals are put back, so a capital inside a part is lost:
// "McDonald" gives "Mcdonald".
QString capitaliserMot(const QString& mot) {
    if (mot.isEmpty()) return mot;
    // "N'Diaye", "Jean-Marc": each part of a word joined by an apostrophe or a hyphen starts with a
    // capital, as after a space.
    QString r = mot.toLower();
    // True while the next letter opens a part of the word. In "n'diaye" the N is raised and clears
    // it, the apostrophe sets it again, then the D is raised in turn.
    bool debut = true;
    for (QChar& c : r) {
        if (debut && c.isLetter()) {
            c = c.toUpper();
            debut = false;
        } else if (c == QLatin1Char('\'') || c == QChar(0x2019) || c == QLatin1Char('-')) {
            debut = true;
        } else if (!c.isLetter()) {
            // A digit or other sign at the start of a part uses up the pending capital, so "2pac"
            // stays "2pac".
            debut = false;
        }
    }
    return r;
}

QString formaterNom(const QString& texte) {
    static const QRegularExpression blancs(QStringLiteral("\\s+"));
    // Tabs and line breaks separate words as spaces do. "awa  kone" is split into two words
    // whatever the gap, and comes out as "AWA Kone".
    const QStringList mots = texte.trimmed().split(blancs, Qt::SkipEmptyParts);
    if (mots.isEmpty()) return {};
    QStringList r{mots.first().toUpper()};
    for (qsizetype i = 1; i < mots.size(); ++i) r << capitaliserMot(mots[i]);
    return r.join(QLatin1Char(' '));
}

// A name of one word is its own last word: "AWA" gives "Awa". The text is trimmed and split again
// here, so an untidied name works too.
QString loginSuggere(const QString& nom) {
    static const QRegularExpression blancs(QStringLiteral("\\s+"));
    const QStringList mots = nom.trimmed().split(blancs, Qt::SkipEmptyParts);
    if (mots.isEmpty()) return {};
    // utilisateurs.login: VARCHAR(100)
    return capitaliserMot(mots.last()).left(100);
}

QList<Utilisateur> filtrer(const QList<Utilisateur>& comptes, const QString& recherche) {
    // Without a search the list comes back whole; otherwise the accounts found keep the order they
    // have in `comptes`.
    if (recherche.isEmpty()) return comptes;
    // Accents and case ignored: "aicha" finds "Aïcha".
    const QString q = recherche::cle(recherche);
    QList<Utilisateur> r;
    for (const Utilisateur& u : comptes)
        if (recherche::cle(u.nomComplet()).contains(q) || recherche::cle(u.login).contains(q)) r << u;
    return r;
}

QString connexionLabel(const std::optional<QDateTime>& derniere, const QDateTime& maintenant) {
    if (!derniere) return QStringLiteral("Jamais connecté");
    // Whole minutes, cut towards zero: 119 seconds count as 1 and read "En ligne", 120 count as 2
    // and read "Il y a 2 min". A sign-in dated after `maintenant`, as when two clocks differ,
    // gives zero or less and also reads "En ligne".
    const qint64 minutes = derniere->secsTo(maintenant) / 60;
    if (minutes < 2) return QStringLiteral("En ligne");
    if (minutes < 60) return QStringLiteral("Il y a %1 min").arg(minutes);
    // Cut down as well: 95 minutes give 1h and 1439 give 23h. From 1440 minutes on the date is
    // shown instead, without its year.
    const qint64 heures = minutes / 60;
    if (heures < 24) return QStringLiteral("Il y a %1h").arg(heures);
    return QLocale(QLocale::French, QLocale::France).toString(derniere->date(), QStringLiteral("d MMM"));
}

// An empty answer means the field is valid, here and in the three checks below.
QString erreurNom(const QString& nom) { return nom.trimmed().isEmpty() ? QStringLiteral("Requis") : QString(); }

QString erreurLogin(const QString& login) {
    const QString t = login.trimmed();
    if (t.isEmpty()) return QStringLiteral("Requis");
    // Counted on the trimmed text, so "ab" followed by a space is still too short.
    if (t.size() < 3) return QStringLiteral("3 caractères minimum");
    return {};
}

QString erreurMotDePasse(const QString& motDePasse) {
    // Empty passes because `motDePasseAEnvoyer` gives it a meaning. Six spaces are not empty:
    // their trimmed length is 0, so they are refused here instead of being taken for an empty
    // field.
    if (motDePasse.isEmpty()) return {};
    return motDePasse.trimmed().size() < 6 ? QStringLiteral("6 caractères minimum") : QString();
}

QString erreurConfirmation(const QString& motDePasse, const QString& confirmation) {
    // The two texts are compared as typed, spaces included, so a trailing space in just one of
    // them counts as a difference. With no password there is nothing to confirm.
    if (motDePasse.isEmpty() || confirmation == motDePasse) return {};
    return QStringLiteral("Les mots de passe ne correspondent pas");
}

std::optional<QString> motDePasseAEnvoyer(bool nouveau, const QString& saisi) {
    const QString t = saisi.trimmed();
    if (!t.isEmpty()) return t;
    // A new account gets a value even when the default is an empty string. The missing value is
    // kept for an existing account, so the caller can tell "leave it alone" from "empty".
    if (nouveau) return installation::motDePasseDefaut();
    return std::nullopt;
}

QString libelleMotDePasse(bool nouveau) {
    // The one creating the account hands its first password over: the label says what an empty field
    // gives. The account is asked for a personal password at its first sign-in. An installation without
    // a default gives nothing for an empty field, so the label promises nothing.
    if (!nouveau) return QStringLiteral("Nouveau mot de passe (laisser vide)");
    const QString defaut = installation::motDePasseDefaut();
    return defaut.isEmpty() ? QStringLiteral("Mot de passe") : QStringLiteral("Mot de passe (vide = %1)").arg(defaut);
}

// The sheet's role tags (core/theme/feuilles/parametres.cpp) use the same colours.
QColor couleurRole(RoleUtilisateur r) {
    // There is no `default`, so a compiler that checks enum switches can point at a role added
    // later. `caissier` leaves the switch and shares the final colour with a value outside the
    // enum.
    switch (r) {
        case RoleUtilisateur::admin:
            return AppTheme::couleur(RoleCouleur::violet);
        case RoleUtilisateur::gerant:
            return AppTheme::couleur(RoleCouleur::bleu);
        case RoleUtilisateur::caissier:
            break;
        case RoleUtilisateur::comptable:
            return AppTheme::couleur(RoleCouleur::turquoise);
        case RoleUtilisateur::serveur:
            return AppTheme::couleur(RoleCouleur::avertissement);
    }
    return AppTheme::couleur(RoleCouleur::marine);
}

std::pair<ChampTexte*, ChampTexte*> champsNomLogin(QWidget* form) {
    auto* nom = new ChampTexte(QStringLiteral("Nom et Prénom *"), form);
    nom->setObjectName(QStringLiteral("nom"));
    nom->edit()->setMaxLength(100);  // utilisateurs.nom: a longer name stops at typing
    auto* login = new ChampTexte(QStringLiteral("Identifiant *"), form);
    // Same limit as the cut in `loginSuggere`. A suggestion longer than the field allows would be
    // truncated on entry, would no longer equal the remembered text, and typing would stop
    // replacing it.
    login->edit()->setMaxLength(100);
    login->setObjectName(QStringLiteral("login"));
    // Hints for on-screen keyboards: an identifier is neither a sentence to capitalise nor a word
    // to complete.
    login->edit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    return {nom, login};
}

std::pair<ChampTexte*, ChampTexte*> champsMotDePasse(bool nouveau, QWidget* form) {
    auto* mdp = new ChampTexte(libelleMotDePasse(nouveau), form);
    mdp->setObjectName(QStringLiteral("motDePasse"));
    auto* confirmation = new ChampTexte(
        nouveau ? QStringLiteral("Confirmer mot de passe") : QStringLiteral("Confirmer nouveau mot de passe"), form);
    confirmation->setObjectName(QStringLiteral("confirmation"));
    ajouterOeil(mdp->edit());
    ajouterOeil(confirmation->edit());
    return {mdp, confirmation};
}

// The switch comes back through `actif` because the returned layout does not expose it. The layout
// itself has no parent yet: the caller has to add it to the form's layout, while the label and the
// switch already belong to `form`.
QHBoxLayout* ligneActif(QWidget* form, Interrupteur*& actif) {
    auto* ligne = new QHBoxLayout;
    ligne->addStretch(1);
    ligne->addWidget(new QLabel(QStringLiteral("Actif"), form));
    actif = new Interrupteur(form);
    actif->setObjectName(QStringLiteral("actif"));
    actif->definirCouleur(AppTheme::couleur(RoleCouleur::vert));
    ligne->addWidget(actif);
    return ligne;
}

void remplirNomLogin(ChampTexte* nom, ChampTexte* login, const std::optional<Utilisateur>& compte) {
    if (compte) {
        // Trimming covers an account with no first name: an empty text, a space and "Kone" give
        // "Kone", not " Kone".
        nom->definirTexte((compte->prenom + QLatin1Char(' ') + compte->nom).trimmed());
        login->definirTexte(compte->login);
    }
    // Installed for an existing account too. Its identifier is already filled in, so leaving the
    // name field then tidies the name and suggests nothing.
    rangerNomEnQuittant(nom->edit(), login->edit());
}

bool verifierChamps(ChampTexte* nom, ChampTexte* login, ChampTexte* mdp, ChampTexte* confirmation) {
    bool ok = nom->definirErreur(erreurNom(nom->texte()));
    // `&=` evaluates its right side even when `ok` is already false. With `&&`, the first bad
    // field would stop the checks and the later ones would keep their previous message.
    ok &= login->definirErreur(erreurLogin(login->texte()));
    ok &= mdp->definirErreur(erreurMotDePasse(mdp->texte()));
    ok &= confirmation->definirErreur(erreurConfirmation(mdp->texte(), confirmation->texte()));
    return ok;
}

}  // namespace comptes

namespace comptes_detail {

// Event filter behind `rangerNomEnQuittant`. It watches the name field for the loss of focus and
// the identifier field for key presses, and `suggere_` links the two: it is non-empty as long as
// the identifier is still the form's own proposal. Being a child of the name field, it is deleted
// with it.
class SurPerteFocus : public QObject {
public:
    SurPerteFocus(QLineEdit* nom, QLineEdit* login) : QObject(nom), nom_(nom), login_(login) {
        // A form may have no identifier field; the filter then just tidies the name.
        if (!login_) return;
        login_->installEventFilter(this);
        // Once the user edits the suggestion, it is theirs.
        QObject::connect(login_, &QLineEdit::textEdited, this, [this] { suggere_.clear(); });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == nom_ && e->type() == QEvent::FocusOut) ranger();
        if (o == login_ && e->type() == QEvent::KeyPress) remplacerSuggestion(static_cast<QKeyEvent*>(e));
        // The event goes on to the field. The focus loss gets its normal handling, and a key that
        // has just wiped the suggestion is still inserted, becoming the first character of the new
        // identifier.
        return false;
    }

private:
    void ranger() {
        const QString range = comptes::formaterNom(nom_->text());
        // A blank name is left as typed and suggests nothing.
        if (range.isEmpty()) return;
        // `setText` drops the undo history and moves the caret, so a name that is already tidy is
        // not written again.
        if (range != nom_->text()) {
            nom_->setText(range);
            nom_->setCursorPosition(int(range.size()));
        }
        // An identifier already there is never changed.
        if (!login_ || !login_->text().trimmed().isEmpty()) return;
        // For "awa kone" the field now holds "AWA Kone" and the suggestion is "Kone". `setText`
        // does not emit `textEdited`, so the constructor's connection does not forget the
        // suggestion just recorded.
        suggere_ = comptes::loginSuggere(range);
        login_->setText(suggere_);
    }
    // A login typed over the suggestion replaces it rather than extending it.
    void remplacerSuggestion(const QKeyEvent* k) {
        // The comparison also covers a text set by code since the suggestion, which emits no
        // `textEdited`: such an identifier must not be wiped.
        if (suggere_.isEmpty() || login_->text() != suggere_) return;
        const bool colle = k->matches(QKeySequence::Paste);
        // Arrows carry no text and Backspace carries a control character, so both work inside the
        // suggestion instead of erasing it. The modifier test keeps shortcuts such as Ctrl+C from
        // counting as typing.
        const bool lettre = !k->text().isEmpty() && k->text().at(0).isPrint() &&
                            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!colle && !lettre) return;
        suggere_.clear();
        login_->clear();
    }
    // A plain pointer is enough for the name field, which is this object's parent. The identifier
    // field can be destroyed first, hence the `QPointer`.
    QLineEdit* nom_;
    QPointer<QLineEdit> login_;
    QString suggere_;  // the identifier this form suggested, while the user has not edited it
};

}  // namespace comptes_detail

void rangerNomEnQuittant(QLineEdit* nom, QLineEdit* login) {
    // The filter is not kept here because the name field owns it. Calling this twice on a field
    // would stack two filters, each with its own suggestion.
    nom->installEventFilter(new comptes_detail::SurPerteFocus(nom, login));
}

void ajouterOeil(QLineEdit* champ) {
    champ->setEchoMode(QLineEdit::Password);
    auto muet = [] { return AppTheme::courant().texteSecondaire; };
    QAction* oeil = champ->addAction(iconeTheme(icones::oeil, muet), QLineEdit::TrailingPosition);
    oeil->setObjectName(QStringLiteral("oeil"));
    oeil->setToolTip(QStringLiteral("Afficher"));
    QObject::connect(oeil, &QAction::triggered, champ, [champ, oeil, muet] {
        // The field's echo mode is the state, with no flag beside it to fall out of step. From
        // `Password`, `montrer` is true: the text shows, and the icon and tooltip switch to what
        // the next click does.
        const bool montrer = champ->echoMode() == QLineEdit::Password;
        champ->setEchoMode(montrer ? QLineEdit::Normal : QLineEdit::Password);
        oeil->setIcon(iconeTheme(montrer ? icones::oeilBarre : icones::oeil, muet));
        oeil->setToolTip(montrer ? QStringLiteral("Masquer") : QStringLiteral("Afficher"));
    });
}

CarteCompte::CarteCompte(const Utilisateur& u, QColor couleur, const QList<QWidget*>& lignes, Actions actions,
                         QWidget* parent)
    : CartePeinte(parent), id_(u.id) {
    setObjectName(QStringLiteral("carteCompte"));
    setProperty("compteId", u.id);
    definirEstompee(!u.actif);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(14, 10, 10, 10);
    h->setSpacing(12);
    h->addWidget(new Avatar(u.initiales(), couleur, u.actif, this), 0, Qt::AlignTop);
    auto* textes = new QVBoxLayout;
    textes->setSpacing(3);
    auto* nom = new QLabel(this);
    nom->setObjectName(QStringLiteral("nomComplet"));
    apparence::texte(nom, 15, 600);
    // Measured after `apparence::texte` has styled the label. The cut at 380 pixels is made once
    // and does not follow a resize, so the tooltip carries the full name.
    nom->setText(nom->fontMetrics().elidedText(u.nomComplet(), Qt::ElideRight, 380));
    nom->setToolTip(u.nomComplet());
    textes->addWidget(nom);
    for (QWidget* l : lignes) {
        // The card takes over the lines it is given: they are deleted with it and must not be
        // reused in another card.
        l->setParent(this);
        textes->addWidget(l);
    }
    h->addLayout(textes, 1);

    actif_ = new Interrupteur(this);
    actif_->setObjectName(QStringLiteral("actif"));
    actif_->definirCouleur(AppTheme::couleur(RoleCouleur::vert));
    actif_->setChecked(u.actif);
    actif_->setEnabled(bool(actions.activer));
    auto* modifier = new BoutonIcone(
        glyphes::crayon, [] { return pu::lisible(AppTheme::courant().primaire); }, QStringLiteral("Modifier"), this);
    modifier->setObjectName(QStringLiteral("modifier"));
    modifier->setEnabled(bool(actions.modifier));
    // A bare lambda has a type of its own, so it is wrapped in `BoutonIcone::Couleur` to let the
    // two branches of the conditional agree on one type.
    auto* supprimer =
        new BoutonIcone(glyphes::corbeille,
                        actions.supprimer ? icones::teinte(RoleCouleur::erreur)
                                          : BoutonIcone::Couleur([] { return AppTheme::courant().texteSecondaire; }),
                        actions.infobulleSupprimer, this);
    supprimer->setObjectName(QStringLiteral("supprimer"));
    supprimer->setEnabled(bool(actions.supprimer));
    // A disabled button shows no tooltip by default; the reason must still read.
    supprimer->setAttribute(Qt::WA_AlwaysShowToolTips);
    h->addWidget(actif_, 0, Qt::AlignVCenter);
    h->addWidget(modifier, 0, Qt::AlignVCenter);
    h->addWidget(supprimer, 0, Qt::AlignVCenter);
    modifier_ = modifier;
    supprimer_ = supprimer;
    if (actions.modifier) connect(modifier, &QToolButton::clicked, this, [f = actions.modifier] { f(); });
    if (actions.supprimer) connect(supprimer, &QToolButton::clicked, this, [f = actions.supprimer] { f(); });
    // `clicked` is emitted for the user's action and not for `setChecked`, so setting the switch
    // from code does not start a service operation.
    if (actions.activer) connect(actif_, &QAbstractButton::clicked, this, [f = actions.activer](bool v) { f(v); });
}

// ---------------------------------------------------------------- list tab

namespace comptes_detail {

// The counters row, scrolling sideways when the window is narrow.
QScrollArea* rangeeCompteurs(const QList<StatPill*>& pilules, QWidget* parent) {
    auto* porteur = new QWidget;
    auto* h = new QHBoxLayout(porteur);
    h->setContentsMargins(16, 12, 16, 4);
    h->setSpacing(10);
    // The stretches on both sides centre the pills while there is room to spare.
    h->addStretch(1);
    for (StatPill* p : pilules) h->addWidget(p);
    h->addStretch(1);
    auto* z = miseenpage::zoneDefilante(porteur, parent, Qt::ScrollBarAsNeeded);
    z->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    z->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The margins take 12 + 4 of these 50 pixels, which leaves 34 for the pills, less whatever a
    // horizontal scroll bar takes.
    z->setFixedHeight(50);
    return z;
}

QLineEdit* champRecherche(const QString& indice, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("recherche"));
    e->setPlaceholderText(indice);
    e->setFixedWidth(360);
    e->addAction(icones::icone(glyphes::recherche, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    return e;
}

}  // namespace comptes_detail

// `comptes` stays the page's property and must outlive the tab: it is read again at each redraw,
// so changes made by the page show at the next `rafraichir`. No widget is built here.
OngletComptes::OngletComptes(QList<Utilisateur>* comptes, Supprimer supprimer, Activer activer, QWidget* parent)
    : QWidget(parent), comptes_(comptes), supprimer_(std::move(supprimer)), activer_(std::move(activer)) {}

void OngletComptes::disposer(const QList<StatPill*>& compteurs, const QList<QWidget*>& avant, const QString& indice,
                             std::function<void()> ajouter) {
    // To be called once: a widget accepts a single layout.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(comptes_detail::rangeeCompteurs(compteurs, this));

    auto* outils = new QHBoxLayout;
    outils->setContentsMargins(16, 0, 16, 0);
    outils->setSpacing(10);
    outils->addStretch(1);
    for (QWidget* w : avant) outils->addWidget(w);
    recherche_ = comptes_detail::champRecherche(indice, this);
    outils->addWidget(recherche_);
    // Without a callback the button is not created and `boutonAjouter` returns null.
    if (ajouter) {
        ajouter_ = pu::bouton(QStringLiteral("Ajouter"), glyphes::personneAjout, "rempli", this);
        ajouter_->setObjectName(QStringLiteral("ajouter"));
        connect(ajouter_, &QPushButton::clicked, this, [f = std::move(ajouter)] { f(); });
        outils->addWidget(ajouter_);
    }
    outils->addStretch(1);
    v->addLayout(outils);

    auto* colonne = new QWidget;
    liste_ = new QVBoxLayout(colonne);
    liste_->setContentsMargins(0, 0, 0, 0);
    liste_->setSpacing(8);
    v->addWidget(new ScrollableAvecFleches(pu::centrer(colonne, 720), QMargins(16, 16, 16, 16), this), 1);
    connect(recherche_, &QLineEdit::textChanged, this, &OngletComptes::definirRecherche);
}

// These are copies. A change meant to last has to be made in `*comptes_`, as `activation` does.
QList<Utilisateur> OngletComptes::filtres() const { return comptes::filtrer(*comptes_, texteRecherche_); }

// Called from code, this filters the list without writing the text into the search field.
void OngletComptes::definirRecherche(const QString& texte) {
    texteRecherche_ = texte;
    rafraichir();
}

QWidget* OngletComptes::colonne() const { return liste_->parentWidget(); }

void OngletComptes::ajouterCarte(CarteCompte* carte) { liste_->addWidget(carte); }

// Counts over the whole list, whatever the search is showing.
qsizetype OngletComptes::nombreActifs() const {
    return std::count_if(comptes_->begin(), comptes_->end(), [](const Utilisateur& u) { return u.actif; });
}

// The note appears both when there are no accounts and when the search finds none. An empty result
// means the column is already complete; otherwise the caller adds a card per account with
// `ajouterCarte`.
QList<Utilisateur> OngletComptes::reprendreListe(const QString& texteVide, const QString& nomVide) {
    pu::vider(liste_);
    const QList<Utilisateur> f = filtres();
    if (f.isEmpty()) {
        auto* vide = pu::note(texteVide, colonne(), 14);
        vide->setObjectName(nomVide);
        vide->setAlignment(Qt::AlignCenter);
        vide->setContentsMargins(0, 32, 0, 0);
        liste_->addWidget(vide);
    }
    return f;
}

// The function returned fits `CarteCompte::Actions::activer`. It holds the tab's plain pointer, so
// it must not be called once the tab is gone; only the answer to the operation is guarded.
std::function<void(bool)> OngletComptes::activation(qint64 id) {
    return [this, id](bool valeur) {
        QPointer<OngletComptes> garde(this);
        activer_(id, valeur, [garde, id, valeur](bool ok, const QString& refus) {
            if (!garde) return;
            if (ok) {
                // The account is looked up by its identifier when the answer arrives, since the
                // list may have changed in the meantime. If it is no longer there, nothing is
                // modified.
                for (Utilisateur& x : *garde->comptes_)
                    if (x.id == id) x.actif = valeur;
            } else {
                BarreMessage::erreur(garde,
                                     refus.isEmpty() ? QStringLiteral("Erreur lors de l'enregistrement") : refus);
            }
            // Needed after a failure too: the click has already moved the switch, and redrawing
            // from the unchanged flag puts it back.
            garde->rafraichir();
        });
    };
}

void OngletComptes::demanderSuppression(const Utilisateur& compte, const QString& titre) {
    QPointer<OngletComptes> garde(this);
    // Copied now, because the account behind the reference may no longer exist when the user
    // answers.
    const qint64 id = compte.id;
    confirmer(this,
              {titre, QStringLiteral("Le compte de %1 sera définitivement supprimé.").arg(compte.nomComplet()),
               QStringLiteral("Supprimer")},
              [garde, id](bool oui) {
                  // The tab can close while the question is open or while the deletion is running,
                  // so it is checked at both points.
                  if (!oui || !garde) return;
                  garde->supprimer_(id, [garde](bool ok, const QString& refus) {
                      if (!garde) return;
                      if (!ok)
                          BarreMessage::erreur(
                              garde, refus.isEmpty() ? QStringLiteral("Erreur lors de la suppression") : refus);
                      // Nothing here takes the account out of `*comptes_`. The operation must have
                      // done so before it answers, or the card comes back with this redraw.
                      garde->rafraichir();
                  });
              });
}
