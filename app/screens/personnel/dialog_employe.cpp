/*
 * Builds the employee form in two stages: the constructor shows a waiting page and starts one read
 * of the catalogues, and the form is created when that read succeeds. Job title, linked account,
 * turnover flag and hiring date live in members that the widgets mirror, while the plain text
 * fields are read from the widgets on saving. Allowances and bonuses live in two line boxes shared
 * with their sections. Saving copies the input, writes the employee and then his lines in a task,
 * and remembers a new employee's id so that a second attempt edits him.
 */
#include "screens/personnel/dialog_employe.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "core/widgets/tache.h"
#include "screens/personnel/personnel_ui.h"
#include "screens/personnel/section_lignes.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace personnelecran;

namespace {

// Gathers the whole opening read in one value, so the dialog receives it complete or not at all.
// The two line lists stay empty for a new employee.
struct CataloguesEmploye {
    QList<Poste> postes;
    QList<TypeMontant> indemnites;
    QList<TypeMontant> primes;
    QList<CompteLiable> comptes;
    QList<EmployeMontantLigne> lignesIndemnites;
    QList<EmployeMontantLigne> lignesPrimes;
};

// Tells two failures apart: when the employee himself is not written the task fails and there is
// no such value, whereas a failure on his lines comes back here beside the id that a retry needs.
struct IssueEnregistrement {
    qint64 id = 0;               // the employee written
    std::optional<Echec> echec;  // why his lines were not written; none when both kinds were
};

const QString kErreurEnregistrement = QStringLiteral("Erreur lors de l'enregistrement");
const QString kPosteNonCree = QStringLiteral("Le poste n'a pas pu être créé");

}  // namespace

// Leaves the form's widgets null: they are created when the catalogues arrive, so champNom(),
// choixPoste() and the similar accessors return null until then.
DialogEmploye::DialogEmploye(QWidget* contexte, const EmployesService& service, const ParametresSalairesService& params,
                             std::optional<Employe> employe, std::optional<qint64> creePar, const QDate& aujourdhui)
    : DialogueSuperpose(contexte, personnelui::largeur(contexte, 560, 620)),
      service_(service),
      params_(params),
      employe_(std::move(employe)),
      creePar_(creePar),
      aujourdhui_(aujourdhui) {
    setObjectName(QStringLiteral("DialogEmploye"));
    // A click outside must not close the dialog and lose what was typed.
    definirFermableDehors(false);
    definirTitre(icones::badge, employe_ ? QStringLiteral("Modifier le salarié") : QStringLiteral("Nouveau salarié"));
    if (employe_) {
        dateEmbauche_ = employe_->date_embauche;
        // An empty title stays nullopt, which the job list shows as no selection.
        if (!employe_->poste.isEmpty()) poste_ = employe_->poste;
        utilisateurId_ = employe_->utilisateur_id;
        evaluerCaTotal_ = employe_->evaluer_ca_total;
    }
    pile_ = new QStackedWidget(carte());
    auto* attente = new QLabel(QStringLiteral("Chargement..."), pile_);
    attente->setAlignment(Qt::AlignCenter);
    attente->setMinimumHeight(120);
    pile_->addWidget(attente);
    contenu()->addWidget(pile_);
    // Sits beside the stack rather than in one of its pages, so the error can appear although the
    // form was never built.
    lecture_ = new QLabel(carte());
    lecture_->setObjectName(QStringLiteral("erreurLectureEmploye"));
    lecture_->setWordWrap(true);
    apparence::ton(lecture_, apparence::Ton::erreur);
    lecture_->hide();
    contenu()->addWidget(lecture_);

    annuler_ = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler_->setObjectName(QStringLiteral("annulerEmploye"));
    annuler_->setProperty("variante", "texte");
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    enregistrer_ = miseenpage::bouton(
        QStringLiteral("Enregistrer"),
        {.nom = QStringLiteral("enregistrerEmploye"), .variante = "rempli", .glyphe = icones::disquette}, carte());
    connect(enregistrer_, &QPushButton::clicked, this, &DialogEmploye::_sauvegarder);
    ajouterAction(annuler_);
    ajouterAction(enregistrer_);
    // Needs both buttons to exist. chargement_ is still true here, so saving is disabled before
    // the read starts.
    actualiserBoutons();
    _chargerCatalogues();
}

// Reads everything the form depends on in one task, then fills the members, then builds the
// widgets from them. The task works on copies of the services and of the id, not on the dialog's
// members.
void DialogEmploye::_chargerCatalogues() {
    const EmployesService s = service_;
    const ParametresSalairesService p = params_;
    const std::optional<qint64> id = employe_ ? std::optional<qint64>(employe_->id) : std::nullopt;
    tache::lancer(
        this,
        [s, p, id] {
            CataloguesEmploye c;
            c.postes = p.getPostes();
            c.indemnites = p.getTypesIndemnites();
            // Bonuses that are not fixed get no line in this dialog, so they are left out of the
            // box as well.
            for (const TypeMontant& t : p.getTypesPrimes())
                if (t.estFixe()) c.primes.append(t);
            c.comptes = s.getComptesLiables();
            // Without an id there are no stored lines to read.
            if (id) {
                c.lignesIndemnites = s.getIndemnitesEmploye(*id);
                c.lignesPrimes = s.getPrimesEmploye(*id);
            }
            return c;
        },
        [this](tache::Issue<CataloguesEmploye> r) {
            // Cleared on failure too; from then on it is erreurLecture_ that keeps saving blocked.
            chargement_ = false;
            if (!r.ok()) {
                // Nothing read, nothing to save: a save now would delete the lines it did not see.
                erreurLecture_ = tache::texteEchec(r, QStringLiteral("Lecture impossible des données du salarié."));
                lecture_->setText(erreurLecture_);
                lecture_->show();
                actualiserBoutons();
                return;
            }
            postes_ = r->postes;
            comptes_ = r->comptes;
            // The types come first, because the employee's stored lines are then applied onto
            // them.
            indemnites_.initialiser(r->indemnites);
            primes_.initialiser(r->primes);
            indemnites_.appliquer(r->lignesIndemnites);
            primes_.appliquer(r->lignesPrimes);
            // Comes after the lists and boxes are filled: the job list, the account list and both
            // sections take their content from them while being built.
            construireFormulaire();
            actualiserBoutons();
        });
}

// Runs once, after a successful read. construireChamps() has to come first, since the later steps
// place the fields it creates.
void DialogEmploye::construireFormulaire() {
    const int l = personnelui::largeur(this, 560, 620);
    // From 480 pixels of width the identity fields stand in two columns, below that in one.
    const bool cote = l >= 480;
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("formulaireEmploye"));
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    construireChamps();
    construireIdentite(form, v, cote);
    v->addWidget(personnelui::champ(QStringLiteral("Adresse"), adresse_, form));
    construireDateEmbauche(form, v);
    v->addWidget(personnelui::champ(QStringLiteral("Salaire de base"), salaire_, form));
    construireCompte(form, v);

    v->addWidget(_sectionCatalogue(false));
    v->addWidget(_sectionCatalogue(true));
    v->addWidget(personnelui::champ(QStringLiteral("Notes"), notes_, form));

    auto* defile = new ScrollableAvecFleches(form, QMargins(0, 0, 14, 0), pile_);
    // The height follows the window within 260 to 560: a window of 700 gives 510, one of 400 would
    // give 210 and is raised to 260, one of 900 would give 710 and is cut to 560.
    const int haut = window() ? std::min(560, std::max(260, window()->height() - 190)) : 560;
    defile->setFixedHeight(haut);
    pile_->addWidget(defile);
    pile_->setCurrentWidget(defile);
}

// The text fields, filled from the employee being changed.
void DialogEmploye::construireChamps() {
    // Created without a parent; construireFormulaire() and construireIdentite() then place them in
    // the form.
    nom_ = new QLineEdit;
    nom_->setObjectName(QStringLiteral("nomEmploye"));
    prenom_ = new QLineEdit;
    prenom_->setObjectName(QStringLiteral("prenomEmploye"));
    telephone_ = new QLineEdit;
    telephone_->setObjectName(QStringLiteral("telephoneEmploye"));
    adresse_ = new QLineEdit;
    adresse_->setObjectName(QStringLiteral("adresseEmploye"));
    notes_ = new QLineEdit;
    notes_->setObjectName(QStringLiteral("notesEmploye"));
    salaire_ = personnelui::champMontant(QStringLiteral("salaireEmploye"));
    // For a new employee the fields stay as created.
    if (employe_) {
        nom_->setText(employe_->nom);
        prenom_->setText(employe_->prenom);
        telephone_->setText(employe_->telephone);
        adresse_->setText(employe_->adresse);
        notes_->setText(employe_->notes);
        salaire_->setText(entier(employe_->salaire_base));
    }
    // eventFilter() tidies these two names when the focus leaves them; without the filters
    // installed here it would not see those events.
    nom_->installEventFilter(this);
    prenom_->installEventFilter(this);
}

// Name, first name, telephone and post: two columns on a wide dialog.
void DialogEmploye::construireIdentite(QWidget* form, QVBoxLayout* v, bool cote) {
    auto* grille = new QGridLayout;
    grille->setHorizontalSpacing(12);
    grille->setVerticalSpacing(10);
    // Also yields erreurNom_, the label _sauvegarder() writes to when the name is blank.
    QWidget* champNom = personnelui::champ(QStringLiteral("Nom *"), nom_, form, &erreurNom_);
    QWidget* champPrenom = personnelui::champ(QStringLiteral("Prénom"), prenom_, form);
    QWidget* champTel = personnelui::champ(QStringLiteral("Téléphone"), telephone_, form);

    auto* blocPoste = new QWidget(form);
    auto* hp = new QHBoxLayout(blocPoste);
    hp->setContentsMargins(0, 0, 0, 0);
    hp->setSpacing(6);
    choixPoste_ = new QComboBox(blocPoste);
    choixPoste_->setObjectName(QStringLiteral("posteEmploye"));
    // activated comes from the user's choice and not from setCurrentIndex(), so showing a stored
    // title does not overwrite the employee's lines with the title's defaults.
    connect(choixPoste_, &QComboBox::activated, this, [this](int i) {
        poste_ = choixPoste_->itemText(i);
        _appliquerDefautsPoste(*poste_);
    });
    auto* nouveauPoste = new BoutonIcone(
        icones::ajouterCercle, [] { return AppTheme::courant().texte; }, QStringLiteral("Nouveau poste"), blocPoste);
    nouveauPoste->setObjectName(QStringLiteral("nouveauPosteEmploye"));
    connect(nouveauPoste, &QToolButton::clicked, this, &DialogEmploye::_ajouterPoste);
    hp->addWidget(choixPoste_, 1);
    hp->addWidget(nouveauPoste);
    QWidget* champPoste = personnelui::champ(QStringLiteral("Poste"), blocPoste, form);
    // Has to follow the creation of choixPoste_, without which it returns at once.
    montrerPostes();

    if (cote) {
        grille->addWidget(champNom, 0, 0, Qt::AlignTop);
        grille->addWidget(champPrenom, 0, 1, Qt::AlignTop);
        grille->addWidget(champTel, 1, 0, Qt::AlignTop);
        grille->addWidget(champPoste, 1, 1, Qt::AlignTop);
    } else {
        grille->addWidget(champNom, 0, 0);
        grille->addWidget(champPrenom, 1, 0);
        grille->addWidget(champTel, 2, 0);
        grille->addWidget(champPoste, 3, 0);
    }
    v->addLayout(grille);
}

// The button doubles as the display of the date: its text is rewritten by definirDateEmbauche().
void DialogEmploye::construireDateEmbauche(QWidget* form, QVBoxLayout* v) {
    date_ = new QPushButton(form);
    date_->setObjectName(QStringLiteral("dateEmbauche"));
    date_->setProperty("variante", "contour");
    date_->setIcon(icones::icone(icones::calendrier, [] { return AppTheme::courant().texte; }));
    connect(date_, &QPushButton::clicked, this, [this] {
        // The day may be chosen after this dialog is gone; the guarded pointer is then null and
        // the choice is dropped.
        QPointer<DialogEmploye> g(this);
        choisirJour(this,
                    {.premier = QDate(2000, 1, 1),
                     .dernier = QDate(2100, 1, 1),
                     .selection = dateEmbauche_.value_or(aujourdhui_),
                     .nomObjet = QStringLiteral("choixDateEmbauche"),
                     .largeur = 320,
                     .auToucher = true,
                     .grille = false},
                    [g](const QDate& jour) {
                        if (g) g->definirDateEmbauche(jour);
                    });
    });
    v->addWidget(date_);
    // With no date stored this passes an invalid one, which leaves the member alone and just
    // writes the button's text.
    definirDateEmbauche(dateEmbauche_.value_or(QDate()));
}

// The account box: the base of the tier bonuses.
void DialogEmploye::construireCompte(QWidget* form, QVBoxLayout* v) {
    auto* compteBoite = new QFrame(form);
    compteBoite->setObjectName(QStringLiteral("boiteCompteLie"));
    auto* vc = new QVBoxLayout(compteBoite);
    vc->setContentsMargins(12, 10, 12, 10);
    vc->setSpacing(6);
    auto* tc = new QLabel(QStringLiteral("Base d'évaluation (primes de rendement / objectif commercial)"), compteBoite);
    tc->setWordWrap(true);
    apparence::texte(tc, 13, 700);
    vc->addWidget(tc);
    choixCompte_ = new QComboBox;
    choixCompte_->setObjectName(QStringLiteral("compteEmploye"));
    // Must stay the first item: montrerCompte() selects index 0 when no account is linked, and its
    // invalid data is what reads back as none.
    choixCompte_->addItem(QStringLiteral("— Aucun —"), QVariant());
    // The role decides the suffix: "serveur" gives " (Serveur)", any other role gives "
    // (Caissier)". The id is kept as item data, so the choice does not depend on the label.
    for (const CompteLiable& c : comptes_)
        choixCompte_->addItem(c.nomComplet + QStringLiteral(" (") +
                                  (c.role == u"serveur" ? QStringLiteral("Serveur") : QStringLiteral("Caissier")) +
                                  QStringLiteral(")"),
                              c.id);
    connect(choixCompte_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = choixCompte_->itemData(i);
        // The invalid data of the first item becomes nullopt; an account's data becomes its id.
        choisirCompte(d.isValid() ? std::optional<qint64>(d.toLongLong()) : std::nullopt);
    });
    vc->addWidget(personnelui::champ(QStringLiteral("Compte Serveur / Caissier lié"), choixCompte_, compteBoite));
    caTotal_ = new QCheckBox(QStringLiteral("Évaluer sur le chiffre d'affaires total du mois (gérant)"), compteBoite);
    caTotal_->setObjectName(QStringLiteral("caTotalEmploye"));
    // Unlike activated, toggled is also sent when the code calls setChecked(), hence the signal
    // blocker in montrerCompte().
    connect(caTotal_, &QCheckBox::toggled, this, &DialogEmploye::definirCaTotal);
    vc->addWidget(caTotal_);
    v->addWidget(compteBoite);
    // Comes last because it sets both the list and the check box.
    montrerCompte();
}

// Hands the section a pointer to the dialog's own box, so what is edited there is what
// _sauvegarder() collects. The section is kept under its flag for montrerSection() to find: true
// for bonuses, false for allowances.
QWidget* DialogEmploye::_sectionCatalogue(bool prime) {
    auto* s = new SectionLignes(
        prime ? QStringLiteral("Primes") : QStringLiteral("Indemnités"), prime ? &primes_ : &indemnites_,
        QStringLiteral("Aucun type défini — configurez-les dans \"Paramètres de salaires\"."), true);
    s->setObjectName(prime ? QStringLiteral("boitePrimes") : QStringLiteral("boiteIndemnites"));
    sections_.insert(prime, s);
    return s;
}

void DialogEmploye::montrerSection(bool prime) {
    // value() gives null while the form is not built; the box has then been changed and there is
    // nothing to redraw.
    if (SectionLignes* s = sections_.value(prime)) s->montrer();
}

// Changes the box first and redraws after, since the section shows what the box holds.
void DialogEmploye::cocher(bool prime, qint64 typeId, bool oui) {
    (prime ? primes_ : indemnites_).coches.insert(typeId, oui);
    montrerSection(prime);
}

// Stores the amount as typed text; nothing is parsed at this point.
void DialogEmploye::definirMontant(bool prime, qint64 typeId, const QString& texte) {
    (prime ? primes_ : indemnites_).textes.insert(typeId, texte);
    montrerSection(prime);
}

// Rebuilds the list from postes_ and selects poste_ by its text. A title that is no longer in the
// list shows as no selection, yet poste_ keeps it and it is saved again unless another is chosen.
void DialogEmploye::montrerPostes() {
    if (!choixPoste_) return;
    // Clearing and refilling changes the current index several times; no listener should see those
    // steps.
    const QSignalBlocker b(choixPoste_);
    choixPoste_->clear();
    for (const Poste& p : postes_) choixPoste_->addItem(p.nom);
    choixPoste_->setCurrentIndex(poste_ ? choixPoste_->findText(*poste_) : -1);
}

// Brings both widgets in line with the members, in one direction: it reads utilisateurId_ and
// evaluerCaTotal_ and changes neither.
void DialogEmploye::montrerCompte() {
    if (!choixCompte_) return;
    {
        const QSignalBlocker b(choixCompte_);
        // No account selects the first item. An account missing from the list gives -1, an empty
        // selection, while utilisateurId_ stays set.
        choixCompte_->setCurrentIndex(utilisateurId_ ? choixCompte_->findData(*utilisateurId_) : 0);
    }
    // Without the blocker setChecked() would send toggled and re-enter definirCaTotal(), which
    // calls this method again.
    const QSignalBlocker b(caTotal_);
    caTotal_->setChecked(evaluerCaTotal_);
}

// Linking an account switches off the evaluation on total turnover, since the two bases exclude
// each other. Choosing none leaves that flag as it was.
void DialogEmploye::choisirCompte(std::optional<qint64> id) {
    utilisateurId_ = id;
    if (id) evaluerCaTotal_ = false;
    montrerCompte();
}

// The counterpart of choisirCompte(): ticking drops the linked account. Unticking does not bring
// it back, so ticking and unticking with account 7 linked ends with no account.
void DialogEmploye::definirCaTotal(bool oui) {
    evaluerCaTotal_ = oui;
    if (oui) utilisateurId_.reset();
    montrerCompte();
}

void DialogEmploye::definirDateEmbauche(const QDate& d) {
    // An invalid date does not erase the one held, so this method can replace a date but not
    // remove it.
    if (d.isValid()) dateEmbauche_ = d;
    if (date_)
        date_->setText(dateEmbauche_ ? QStringLiteral("Prise de service : ") + dateEmbauche_->toString(kDf)
                                     : QStringLiteral("Date de prise de service"));
}

// Puts the names into their standard form on leaving the field rather than while typing, so the
// cursor is not disturbed. The event still goes on to the base class.
bool DialogEmploye::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        if (o == nom_) nom_->setText(Formatters::nomFamille(nom_->text()));
        if (o == prenom_) prenom_->setText(Formatters::prenom(prenom_->text()));
    }
    return DialogueSuperpose::eventFilter(o, e);
}

// Replaces the lines of both boxes by the defaults of the title just chosen. It finds the title by
// exact name in postes_ and does nothing when it is not there.
void DialogEmploye::_appliquerDefautsPoste(const QString& nom) {
    auto it = std::find_if(postes_.cbegin(), postes_.cend(), [&](const Poste& p) { return p.nom == nom; });
    if (it == postes_.cend()) return;
    const ParametresSalairesService p = params_;
    const qint64 id = it->id;
    tache::lancer(
        this,
        [p, id] {
            // Both lists are read in one task, so either both boxes are replaced or neither is.
            return std::pair{p.getIndemnitesPoste(id), p.getPrimesPoste(id)};
        },
        [this](tache::Issue<std::pair<QList<EmployeMontantLigne>, QList<EmployeMontantLigne>>> r) {
            if (!r.ok()) {
                // The lines stay as they are: a title without readable defaults must not untick them.
                BarreMessage::echec(this, r, QStringLiteral("Lecture impossible des lignes du poste."));
                return;
            }
            indemnites_.remplacer(r->first);
            primes_.remplacer(r->second);
            montrerSection(false);
            montrerSection(true);
        });
}

// Opens a small dialog over this one. A name confirmed there is created in a task, after which the
// job list is read again and shown; the title's defaults are not applied.
void DialogEmploye::_ajouterPoste() {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 340));
    d->setObjectName(QStringLiteral("dialogNouveauPoste"));
    d->definirTitre(icones::badge, QStringLiteral("Nouveau poste"));
    auto* champ = new QLineEdit(d->carte());
    champ->setObjectName(QStringLiteral("nomNouveauPoste"));
    d->contenu()->addWidget(personnelui::champ(QStringLiteral("Nom du poste"), champ, d->carte()));
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
    annuler->setProperty("variante", "texte");
    auto* ajouter = new QPushButton(QStringLiteral("Ajouter"), d->carte());
    ajouter->setObjectName(QStringLiteral("ajouterNouveauPoste"));
    ajouter->setProperty("variante", "rempli");
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    connect(ajouter, &QPushButton::clicked, this, [this, d, champ] {
        // Copied before the dialog closes, because the field belongs to it.
        const QString nom = champ->text().trimmed();
        d->fermer(1);
        // A blank name closes the small dialog without creating anything.
        if (nom.isEmpty()) return;
        const ParametresSalairesService p = params_;
        tache::lancer(
            this,
            [p, nom] {
                // The list is read again whether or not the job title was written.
                std::optional<Echec> echec;
                try {
                    p.creerPoste(nom);
                } catch (...) {
                    // Kept as a value instead of leaving the task, so the reading of the list
                    // below still takes place.
                    echec = Echec::courante();
                }
                return std::pair{echec, p.getPostes()};
            },
            [this, nom](tache::Issue<std::pair<std::optional<Echec>, QList<Poste>>> r) {
                // When the list itself could not be read, the titles already known stay.
                if (r.ok()) postes_ = r->second;
                if (!r.ok() || r->first)
                    BarreMessage::erreur(this,
                                         r.ok() ? r->first->texte(kPosteNonCree) : tache::texteEchec(r, kPosteNonCree));
                poste_ = nom;
                montrerPostes();
            });
    });
    d->ajouterAction(annuler);
    d->ajouterAction(ajouter);
    d->ouvrir();
    champ->setFocus();
}

// The one place where the buttons follow the state, to be called after each change of chargement_,
// enregistrement_ or erreurLecture_. While a save runs, neither cancelling nor saving again is
// possible.
void DialogEmploye::actualiserBoutons() {
    enregistrer_->setEnabled(!chargement_ && !enregistrement_ && erreurLecture_.isEmpty());
    annuler_->setEnabled(!enregistrement_);
    enregistrer_->setText(enregistrement_ ? QStringLiteral("Enregistrement...") : QStringLiteral("Enregistrer"));
}

// Reads the text widgets, so the form must be built. The bonus and allowance totals are not set
// here; _sauvegarder() adds them for an employee already stored.
EmployeSaisie DialogEmploye::saisie() const {
    EmployeSaisie s;
    s.nom = nom_->text();
    s.prenom = prenom_->text();
    s.telephone = telephone_->text();
    s.adresse = adresse_->text();
    s.notes = notes_->text();
    s.poste = poste_.value_or(QString());
    s.utilisateurId = utilisateurId_;
    s.evaluerCaTotal = evaluerCaTotal_;
    s.dateEmbauche = dateEmbauche_;
    s.salaireBase = Montant::lireChiffres(salaire_->text());
    return s;
}

void DialogEmploye::_sauvegarder() {
    // Repeats the conditions of the button because this method is public and can be called without
    // it. It also keeps the null fields below from being touched before the form exists.
    if (enregistrement_ || chargement_ || !erreurLecture_.isEmpty()) return;
    // A name made of spaces counts as empty.
    if (nom_->text().trimmed().isEmpty()) {
        erreurNom_->setText(QStringLiteral("Champ requis"));
        erreurNom_->show();
        return;
    }
    erreurNom_->hide();
    // Set before the task starts, so a second call returns at the guard above instead of writing
    // twice.
    enregistrement_ = true;
    actualiserBoutons();
    const EmployesService s = service_;
    EmployeSaisie e = saisie();
    // Input and lines are copied here, before the task starts, so it has no need to touch the
    // widgets or the boxes.
    const QList<EmployeMontantLigne> li = indemnites_.lignes(), lp = primes_.lignes();
    // A new employee stored as 42 whose lines then failed leaves creeId_ at 42, so the next save
    // takes 42 here and edits instead of creating.
    const std::optional<qint64> existant = employe_ ? std::optional<qint64>(employe_->id) : creeId_;
    tache::lancer(
        this,
        [s, e, li, lp, existant]() mutable {
            IssueEnregistrement r;
            // The totals follow the lines: the employee row keeps the stored ones, and each line
            // write sets its own with its lines, so a line write that fails leaves both as they were.
            if (existant) {
                // Read again at saving time rather than taken from employe_, whose totals date
                // from the opening of the dialog.
                const QList<Employe> tous = s.getEmployes(false);
                auto it = std::find_if(tous.cbegin(), tous.cend(), [&](const Employe& x) { return x.id == *existant; });
                if (it != tous.cend()) {
                    e.primes = it->primes;
                    e.indemnites = it->indemnites;
                }
                s.modifierEmploye(*existant, e);
                r.id = *existant;
            } else {
                // The creator is the signed-in user, whom the service takes from the session.
                r.id = s.creerEmploye(e);
            }
            // The employee is written: a retry after a failed line write edits him, never creates twice.
            try {
                // The allowances go first; if they fail, the bonuses are not attempted. A retry
                // sends both kinds again.
                s.definirIndemnitesEmploye(r.id, li);
                s.definirPrimesEmploye(r.id, lp);
            } catch (...) {
                r.echec = Echec::courante();
            }
            return r;
        },
        [this](tache::Issue<IssueEnregistrement> r) {
            enregistrement_ = false;
            actualiserBoutons();
            // Recorded even when the lines failed, which is the case it exists for. If the
            // creation itself failed there is no id, and the next save creates again.
            if (r.ok() && !employe_) creeId_ = r->id;
            if (r.ok() && !r->echec) {
                emit enregistre();
                return;
            }
            // Reached in two cases: the employee is stored but his lines are not, with the reason
            // in r->echec, or the task failed, with the reason in r itself. The dialog stays open
            // with its input for another try.
            personnelui::avertir(
                this, QStringLiteral("Erreur"),
                r.ok() ? r->echec->texte(kErreurEnregistrement) : tache::texteEchec(r, kErreurEnregistrement));
        });
}
