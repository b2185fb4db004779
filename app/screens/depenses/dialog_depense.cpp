/*
 * Builds the dialog that records one expense and hands it to the expense service. The constructor
 * lays the fields out from top to bottom, then montrerDescription and actualiserBoutons bring the
 * widgets in line with the state it was given. Category, entry, description, type and mode go into
 * etat_ as the user picks or types, while the amount, date, beneficiary and reference stay in
 * their widgets until _sauvegarder reads them. The save runs as a task, and enCours_ is true from
 * its launch to its result so that a second one cannot start meanwhile.
 */
#include "screens/depenses/dialog_depense.h"

#include "core/theme/app_theme.h"
#include "core/utils/bornes_saisie.h"
#include "core/widgets/apparence.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/champ_date.h"
#include "services/caisse/caisse_service.h"
#include "services/depenses/depenses_service.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A field under its label, with its error line under it when given.
QWidget* champDepense(const QString& libelle, QWidget* saisie, QWidget* parent, QLabel** erreur = nullptr) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    auto* l = new QLabel(libelle, w);
    apparence::texte(l, 12, 600);
    v->addWidget(l);
    saisie->setParent(w);
    v->addWidget(saisie);
    // The error label exists only for a caller that passes a pointer to receive it. It starts
    // hidden, so it takes no room until montrerErreurDepense gives it a text.
    if (erreur) {
        *erreur = new QLabel(w);
        apparence::texte(*erreur, 11);
        apparence::ton(*erreur, apparence::Ton::erreur);
        (*erreur)->hide();
        v->addWidget(*erreur);
    }
    return w;
}

// 480, or the window less 48 on a window narrower than 560.
int largeurDialogueDepense(QWidget* contexte) {
    // Without a context the width counts as 1280, which gives 480. A window of 500 gives 452, and
    // one of 270 gives 240, because 270 - 48 = 222 falls under the floor.
    const int w = contexte ? contexte->window()->width() : 1280;
    return w < 560 ? std::max(240, w - 48) : 480;
}

// An empty text hides the label, so the same call shows a new error and clears the one left by an
// earlier attempt.
void montrerErreurDepense(QLabel* l, const QString& texte) {
    l->setText(texte);
    l->setVisible(!texte.isEmpty());
}

}  // namespace

DialogDepense::DialogDepense(QWidget* contexte, const DepensesService& service, const Horloge& horloge,
                             SaisieDepenseEtat etat)
    : DialogueSuperpose(contexte, largeurDialogueDepense(contexte)), service_(service), etat_(std::move(etat)) {
    setObjectName(QStringLiteral("DialogDepense"));
    definirFermableDehors(false);
    definirTitre(icones::argentBarre, QStringLiteral("Nouvelle depense"));
    QWidget* carte = this->carte();

    // Created without a parent: champDepense gives it one when it places it under its label.
    categorie_ = new QComboBox;
    categorie_->setObjectName(QStringLiteral("categorieDepense"));
    categorie_->setPlaceholderText(QStringLiteral("Choisir une catégorie"));
    for (const depenses::GroupeDepense& g : depenses::groupes()) categorie_->addItem(g.nom, g.nom);
    // Index -1 shows the placeholder, so no category looks chosen before the user picks one.
    categorie_->setCurrentIndex(-1);
    contenu()->addWidget(champDepense(QStringLiteral("Catégorie"), categorie_, carte));

    // categorie_ must exist by now, because construireDescription connects to its signal.
    construireDescription(carte);

    // Type and amount share a row from a dialog width of 400, which a window of 448 just reaches
    // (448 - 48).
    contenu()->addLayout(construireGrille(largeurDialogueDepense(contexte) >= 400, horloge, carte));

    beneficiaire_ = new QLineEdit;
    beneficiaire_->setObjectName(QStringLiteral("beneficiaireDepense"));
    contenu()->addWidget(champDepense(QStringLiteral("Beneficiaire"), beneficiaire_, carte));
    reference_ = new QLineEdit;
    reference_->setObjectName(QStringLiteral("referenceDepense"));
    contenu()->addWidget(champDepense(QStringLiteral("N° piece / reference"), reference_, carte));

    construireActions(carte);
    // These two calls come last because they touch widgets made by the steps above: the
    // description inputs for the first, both buttons for the second.
    montrerDescription();
    actualiserBoutons();
}

// The description: typed, or chosen among the category's with a precision when it asks for one.
void DialogDepense::construireDescription(QWidget* carte) {
    // The three inputs are built together and montrerDescription chooses which of them show, so a
    // change of category creates and deletes no widget.
    auto* blocDescription = new QWidget(carte);
    auto* vd = new QVBoxLayout(blocDescription);
    vd->setContentsMargins(0, 0, 0, 0);
    vd->setSpacing(3);
    auto* ld = new QLabel(QStringLiteral("Description *"), blocDescription);
    apparence::texte(ld, 12, 600);
    description_ = new QLineEdit(blocDescription);
    description_->setObjectName(QStringLiteral("descriptionDepense"));
    entrees_ = new QComboBox(blocDescription);
    entrees_->setObjectName(QStringLiteral("entreeDepense"));
    entrees_->setPlaceholderText(QStringLiteral("Choisir une description"));
    precision_ = new QLineEdit(blocDescription);
    precision_->setObjectName(QStringLiteral("precisionDepense"));
    precision_->setPlaceholderText(QStringLiteral("Préciser la description *"));
    erreurDescription_ = new QLabel(blocDescription);
    apparence::texte(erreurDescription_, 11);
    apparence::ton(erreurDescription_, apparence::Ton::erreur);
    erreurDescription_->hide();
    // The order of this list is the order from top to bottom. The casts are needed because a
    // braced list in a range-for must hold a single type.
    for (QWidget* w : {static_cast<QWidget*>(ld), static_cast<QWidget*>(description_), static_cast<QWidget*>(entrees_),
                       static_cast<QWidget*>(precision_), static_cast<QWidget*>(erreurDescription_)})
        vd->addWidget(w);
    contenu()->addWidget(blocDescription);

    // activated is emitted for a choice by the user and not for setCurrentIndex, so the refills
    // made by montrerDescription do not come back here.
    connect(categorie_, &QComboBox::activated, this, [this](int i) {
        etat_.choisirGroupe(categorie_->itemData(i).toString());
        montrerDescription();
    });
    connect(entrees_, &QComboBox::activated, this, [this](int i) {
        etat_.choisirEntree(entrees_->itemData(i).toString());
        montrerDescription();
        // An entry that asks for a precision reveals one more field, and the cursor goes straight
        // into it.
        if (etat_.precision()) precision_->setFocus();
    });
    // Both fields write to the same etat_.description, as they are not shown together. textEdited
    // stays silent on setText, so montrerDescription can copy the state into them without calling
    // these handlers.
    connect(description_, &QLineEdit::textEdited, this, [this](const QString& t) { etat_.description = t; });
    connect(precision_, &QLineEdit::textEdited, this, [this](const QString& t) { etat_.description = t; });
}

// Type and amount side by side when there is room, then the day and the payment mode.
QGridLayout* DialogDepense::construireGrille(bool cote, const Horloge& horloge, QWidget* carte) {
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("typeDepense"));
    for (const auto& [libelle, valeur] : etat_.types()) type_->addItem(libelle, valeur);
    // findData gives -1 for a type that is not in the list, and std::max turns that into the first
    // row.
    type_->setCurrentIndex(std::max(0, type_->findData(etat_.type)));
    connect(type_, &QComboBox::activated, this, [this](int i) {
        etat_.type = type_->itemData(i).toString();
        // The type decides whether saving is permitted, so the buttons are checked again.
        actualiserBoutons();
    });
    montant_ = new QLineEdit;
    montant_->setObjectName(QStringLiteral("montantDepense"));
    montant_->setAlignment(Qt::AlignRight);
    montant_->setFixedWidth(150);
    // The digit limit is worked out from the service's own precision constant, so a change there
    // reaches this field without an edit here.
    attacherFiltre(montant_, MontantFormatter(bornes::chiffresEntiers(DepensesService::kPrecisionMontant, 2)));
    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("modeDepense"));
    for (const auto& [libelle, valeur] : etat_.modes()) mode_->addItem(libelle, valeur);
    connect(mode_, &QComboBox::activated, this, [this](int i) { etat_.mode = mode_->itemData(i).toString(); });
    date_ = new ChampDate(QStringLiteral("Date *"), horloge.aujourdhui());
    date_->setObjectName(QStringLiteral("dateDepense"));
    date_->definirDernierJour(horloge.aujourdhui());

    auto* grille = new QGridLayout;
    grille->setHorizontalSpacing(12);
    grille->setVerticalSpacing(8);
    grille->addWidget(champDepense(QStringLiteral("Type *"), type_, carte), 0, 0);
    // Side by side, the amount stands at row 0, column 1; otherwise at row 1, column 0. The date
    // and the mode use row 2 in both cases, so row 1 is simply empty in the wide layout.
    grille->addWidget(champDepense(QStringLiteral("Montant *"), montant_, carte, &erreurMontant_), cote ? 0 : 1,
                      cote ? 1 : 0);
    // ChampDate receives its label through its constructor, so it skips champDepense and gets its
    // parent here.
    date_->setParent(carte);
    grille->addWidget(date_, 2, 0);
    grille->addWidget(champDepense(QStringLiteral("Mode reglement"), mode_, carte), 2, 1);
    // Column 0 takes the spare width; column 1 keeps what the amount field, fixed at 150, and the
    // mode need.
    grille->setColumnStretch(0, 1);
    return grille;
}

void DialogDepense::construireActions(QWidget* carte) {
    annuler_ = new QPushButton(QStringLiteral("Annuler"), carte);
    annuler_->setObjectName(QStringLiteral("annulerDepense"));
    annuler_->setProperty("variante", "texte");
    // Cancelling closes with 0 and a successful save with 1, so the two endings carry different
    // codes.
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    enregistrer_ = new QPushButton(QStringLiteral("Enregistrer"), carte);
    enregistrer_->setObjectName(QStringLiteral("enregistrerDepense"));
    enregistrer_->setProperty("variante", "rempli");
    enregistrer_->setIcon(icones::icone(icones::disquette, RoleCouleur::surAccent));
    connect(enregistrer_, &QPushButton::clicked, this, &DialogDepense::_sauvegarder);
    ajouterAction(annuler_);
    ajouterAction(enregistrer_);
}

// Brings the description inputs in line with etat_: free text without a category, the list of
// entries with one, and the precision field when the state asks for it. The category and entry
// handlers call it after changing the state.
void DialogDepense::montrerDescription() {
    const bool groupe = etat_.groupe.has_value();
    description_->setVisible(!groupe);
    entrees_->setVisible(groupe);
    precision_->setVisible(groupe && etat_.precision());
    if (groupe) {
        entrees_->clear();
        const QStringList l = etat_.entreesDuGroupe();
        // The last entry carries kAutre as its data instead of its label, so the state recognises
        // it whatever its wording. With 3 entries that is i = 2, where i + 1 equals the size.
        for (qsizetype i = 0; i < l.size(); ++i)
            entrees_->addItem(l.at(i), i + 1 == l.size() ? SaisieDepenseEtat::kAutre : l.at(i));
        // Refilling loses the selection, so it is set again from the state; an entry absent from
        // this list gives -1 and the placeholder.
        entrees_->setCurrentIndex(etat_.entree ? entrees_->findData(*etat_.entree) : -1);
    }
    // setText moves the cursor to the end and clears the undo history, so it runs only when the
    // text differs.
    if (description_->text() != etat_.description) description_->setText(etat_.description);
    if (etat_.precision() && precision_->text() != etat_.description) precision_->setText(etat_.description);
}

// A missing description or amount does not disable the button: _sauvegarder reports those beside
// the fields.
void DialogDepense::actualiserBoutons() {
    enregistrer_->setEnabled(!enCours_ && etat_.typePermis());
    annuler_->setEnabled(!enCours_);
    enregistrer_->setText(enCours_ ? QStringLiteral("Enregistrement...") : QStringLiteral("Enregistrer"));
}

// The method is public, so it checks enCours_ itself and does not rely on the button being
// disabled.
void DialogDepense::_sauvegarder() {
    if (enCours_) return;
    // Both checks run before the return, so that two errors appear in one attempt.
    const QString eDesc = etat_.erreurDescription();
    const QString eMontant = SaisieDepenseEtat::erreurMontant(montant_->text());
    montrerErreurDepense(erreurDescription_, eDesc);
    montrerErreurDepense(erreurMontant_, eMontant);
    if (!eDesc.isEmpty() || !eMontant.isEmpty()) return;
    // Set before the launch and cleared first in the result handler, on success and failure alike;
    // otherwise the buttons would stay disabled.
    enCours_ = true;
    actualiserBoutons();
    // The values are copied into locals so that the job works on them and not on widgets or etat_.
    // Naming a member inside the [=] lambda would capture this without a sign of it.
    const DepensesService service = service_;
    const QDate date = date_->date();
    const QString description = etat_.description.trimmed(), categorie = etat_.groupe.value_or(QString()),
                  beneficiaire = beneficiaire_->text().trimmed(), type = etat_.type, mode = etat_.mode,
                  reference = reference_->text().trimmed();
    const Montant montant = SaisieDepenseEtat::montant(montant_->text());
    tache::lancer(
        this,
        [=]() mutable {
            // The captured copy stays const even in a mutable lambda, because service is const, so
            // a second copy makes the call.
            DepensesService s = service;
            s.saveDepense(date, description, categorie, beneficiaire, type, montant, mode, reference);
        },
        [this](const tache::Issue<std::monostate>& r) {
            enCours_ = false;
            actualiserBoutons();
            if (r.ok()) {
                // The signal goes out before the dialog closes, so a directly connected listener
                // can still read the entry through etat().
                emit enregistree();
                fermer(1);
                return;
            }
            _dialogAvertissement(tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement")),
                                 tache::titreEchec(r));
        });
}

void DialogDepense::_dialogAvertissement(const QString& message, const QString& titre) {
    // The warning has this dialog as its context and closes on its own, leaving the form open
    // underneath for another attempt.
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 360));
    d->setObjectName(QStringLiteral("avertissementDepense"));
    d->definirTitre(icones::avertissement, titre, RoleCouleur::avertissement);
    auto* l = new QLabel(message, d->carte());
    l->setObjectName(QStringLiteral("texteAvertissement"));
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
    ok->setProperty("variante", "rempli");
    connect(ok, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(ok);
    d->ouvrir();
}
