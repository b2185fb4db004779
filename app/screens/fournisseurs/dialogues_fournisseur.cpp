/*
 * Builds the supplier dialogs: the form, a payment, a debt, the information sheet and the movement
 * history. The three that write work alike: _submit reads the fields, drops or refuses what can't
 * be sent, locks the button through BoutonOccupe, then passes the values to the function received
 * at construction. That function answers through a callback, which closes the dialog on success,
 * or unlocks the button and shows the reason on failure. The information sheet shows only the
 * supplier it was given, while the history runs its own read and switches between waiting, empty
 * and filled pages.
 */
#include "screens/fournisseurs/dialogues_fournisseur.h"

#include "core/utils/formatters.h"
#include "core/utils/bornes_saisie.h"
#include "core/theme/app_theme.h"
#include "core/utils/filtres_saisie.h"
#include "core/widgets/apparence.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "platform/dates_stockage.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/dialog_versement.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace fournisseursetat;

namespace fournisseursui {

// The caption is copied once, here, so the button must already carry its final text: a caption
// changed later would be overwritten by this copy when the busy state ends.
BoutonOccupe::BoutonOccupe(QPushButton* bouton) : bouton_(bouton), libelle_(bouton->text()) {
    anneau_ = new Indicateur(RoleCouleur::surAccent, 16, bouton_);
    anneau_->hide();
}

// Swaps the caption for the ring and back. Disabling the button blocks clicks only, so the dialogs
// also keep their own occupe_ flag.
void BoutonOccupe::definirOccupe(bool oui) {
    bouton_->setEnabled(!oui);
    bouton_->setText(oui ? QString() : libelle_);
    // Worked out on each call rather than in the constructor, where the button has not been laid
    // out yet. With a button 120 wide and a ring 16 wide, x is (120 - 16) / 2 = 52.
    anneau_->move((bouton_->width() - anneau_->width()) / 2, (bouton_->height() - anneau_->height()) / 2);
    anneau_->setVisible(oui);
}

}  // namespace fournisseursui

namespace {

// A caption in the sheet's size, a little apart from its field.
constexpr miseenpage::Legende kLegendeFournisseur{.espacement = 4, .taille = 0};

}  // namespace

// --- Supplier form

FormFournisseur::FormFournisseur(QWidget* contexte, std::optional<Fournisseur> fournisseur, QList<Emballage> emballages,
                                 Enregistrer enregistrer)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 620)),
      etat_(std::move(fournisseur), std::move(emballages)),
      enregistrer_(std::move(enregistrer)) {
    // The form works on etat_, built from the supplier and the crate types: the fields are filled
    // from it here, and _submit writes them back before asking it for the values to save.
    // estNouveau() picks the icon, the title and the caption of the main button.
    setObjectName(QStringLiteral("FormFournisseur"));
    definirTitre(
        etat_.estNouveau() ? icones::ajouterCercle : icones::crayon,
        etat_.estNouveau() ? QStringLiteral("Nouveau fournisseur") : QStringLiteral("Modifier le fournisseur"));
    auto* zone = miseenpage::zoneDefilante(nullptr, carte(), Qt::ScrollBarAsNeeded);
    zone->setObjectName(QStringLiteral("defilementForm"));
    auto* corps = new QWidget(zone);
    auto* v = new QVBoxLayout(corps);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    // Creates a line edit and files it in champs_ under its key, which is also its object name.
    // _submit looks the fields up by the same keys and uses the result without a null check, so a
    // key renamed here must be renamed there too.
    auto champ = [&](const QString& cle, const QString& texte) {
        auto* c = new QLineEdit(texte, corps);
        c->setObjectName(cle);
        champs_.insert(cle, c);
        return c;
    };
    auto* nom = champ(QStringLiteral("nom"), etat_.nom);
    v->addWidget(miseenpage::avecLibelle(QStringLiteral("Nom *"), nom, corps, kLegendeFournisseur));
    auto* tel = champ(QStringLiteral("telephone"), etat_.telephone);
    tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    v->addWidget(miseenpage::avecLibelle(QStringLiteral("Téléphone"), tel, corps, kLegendeFournisseur));
    auto* rang = new QHBoxLayout();
    auto* email = champ(QStringLiteral("email"), etat_.email);
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    rang->addWidget(miseenpage::avecLibelle(QStringLiteral("Email"), email, corps, kLegendeFournisseur), 1);
    rang->addWidget(miseenpage::avecLibelle(QStringLiteral("Adresse"), champ(QStringLiteral("adresse"), etat_.adresse),
                                            corps, kLegendeFournisseur),
                    1);
    v->addLayout(rang);
    auto* rang2 = new QHBoxLayout();
    auto* dette = champ(QStringLiteral("dette"), etat_.dette);
    // Filters characters, not the shape of the number: the empty text and "1-2" both pass. Judging
    // the value is left to etat_.saisie() when the form is submitted.
    dette->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\-]*")), dette));
    dette->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* blocDette = miseenpage::avecLibelle(QStringLiteral("Crédit (FCFA)"), dette, corps, kLegendeFournisseur);
    blocDette->setFixedWidth(180);
    rang2->addWidget(blocDette, 0, Qt::AlignTop);
    notes_ = new QPlainTextEdit(etat_.notes, corps);
    notes_->setObjectName(QStringLiteral("notes"));
    // Room for two lines of text plus 16 pixels: with a line spacing of 17, the height is 17 * 2 +
    // 16 = 50.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 16);
    rang2->addWidget(miseenpage::avecLibelle(QStringLiteral("Notes"), notes_, corps, kLegendeFournisseur), 1);
    v->addLayout(rang2);

    QList<Emballage> affiches;
    // Each crate type gets a field in _embCtrl, displayed or not, because _submit copies that
    // whole map back into the state. Only those accepted by emballageAffiche go on to the grid
    // below.
    for (const Emballage& e : etat_.emballages()) {
        auto* c = new QLineEdit(etat_.soldesEmballages.value(e.id), corps);
        c->setObjectName(QStringLiteral("emballage_%1").arg(e.id));
        // The minus sign is let through, so a negative balance can be shown and typed; a decimal
        // separator can't.
        c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9\\-]*")), c));
        c->setInputMethodHints(Qt::ImhPreferNumbers);
        _embCtrl.insert(e.id, c);
        if (emballageAffiche(e))
            affiches.append(e);
        else
            c->hide();  // kept: its balance is sent back unchanged
    }
    // With no crate type to display, the heading and the grid are left out altogether.
    if (!affiches.isEmpty()) {
        auto* titre = new QLabel(QStringLiteral("Emballages détenus"), corps);
        titre->setObjectName(QStringLiteral("titreEmballagesForm"));
        apparence::texte(titre, 14, 700);
        v->addWidget(titre);
        auto* grille = new QGridLayout();
        grille->setHorizontalSpacing(12);
        int i = 0;
        for (const Emballage& e : affiches) {
            auto* bloc = new QWidget(corps);
            auto* h = new QHBoxLayout(bloc);
            h->setContentsMargins(0, 0, 0, 0);
            QLineEdit* c = _embCtrl.value(e.id);
            c->setFixedWidth(110);
            h->addWidget(miseenpage::avecLibelle(e.nom, c, bloc, kLegendeFournisseur));
            auto* suffixe = new QLabel(QStringLiteral("unité(s)"), bloc);
            apparence::ton(suffixe, apparence::Ton::secondaire);
            h->addWidget(suffixe, 0, Qt::AlignBottom);
            bloc->setFixedWidth(180);
            // Three blocks to a row, filled from left to right: the fifth crate type has i = 4 and
            // lands in row 1, column 1.
            grille->addWidget(bloc, i / 3, i % 3, Qt::AlignLeft);
            ++i;
        }
        // Column 3 holds no widget and takes the spare width, which keeps the three columns of
        // blocks packed to the left.
        grille->setColumnStretch(3, 1);
        v->addLayout(grille);
    }
    zone->setWidget(corps);
    // Measured once all the fields are in place, since the height comes from the layout. A content
    // of 300 pixels asks for 308 and shows whole; one of 600 is held to 440 and scrolls.
    zone->setMinimumHeight(std::min(440, corps->sizeHint().height() + 8));
    contenu()->addWidget(zone);

    auto* annuler = miseenpage::bouton(QStringLiteral("Annuler"), {.nom = "annuler", .variante = "texte"}, carte());
    // The dialogs close with 0 when the user leaves and with 1 after a successful save. This
    // button is not locked during a save, so the form can be gone before the answer arrives.
    connect(annuler, &QPushButton::clicked, this, [this] { fermer(0); });
    principal_ =
        miseenpage::bouton(etat_.estNouveau() ? QStringLiteral("Créer") : QStringLiteral("Enregistrer"),
                           {.nom = "enregistrerFournisseur", .variante = "rempli", .largeurMin = 120}, carte());
    // Must follow the creation of the button, whose caption BoutonOccupe copies.
    occupation_.emplace(principal_);
    connect(principal_, &QPushButton::clicked, this, &FormFournisseur::_submit);
    ajouterAction(annuler);
    ajouterAction(principal_);
    // The zero delay puts the focus off until control is back in the event loop, after this
    // constructor has ended. Naming the field as context cancels the call if the field is
    // destroyed first.
    QTimer::singleShot(0, nom, [nom] { nom->setFocus(); });
}

// Gives a null pointer for a key that was never registered. The crate fields and the notes are not
// in this map.
QLineEdit* FormFournisseur::champ(const QString& nom) const { return champs_.value(nom); }

// Copies the widgets into etat_, then lets saisie() decide between three outcomes: nothing to do,
// a refusal with its message, or values ready to save. In the first two the form stays open with
// what was typed.
void FormFournisseur::_submit() {
    if (occupe_) return;
    etat_.nom = champs_.value(QStringLiteral("nom"))->text();
    etat_.telephone = champs_.value(QStringLiteral("telephone"))->text();
    etat_.email = champs_.value(QStringLiteral("email"))->text();
    etat_.adresse = champs_.value(QStringLiteral("adresse"))->text();
    etat_.dette = champs_.value(QStringLiteral("dette"))->text();
    etat_.notes = notes_->toPlainText();
    // Hidden fields are included: they still hold the text they were created with, so those
    // balances go through the same path as the visible ones.
    for (auto it = _embCtrl.cbegin(); it != _embCtrl.cend(); ++it)
        etat_.soldesEmballages[it.key()] = it.value()->text();
    const auto s = etat_.saisie();
    // This outcome ends the submission without a message, and before the form is marked busy, so
    // the user can correct the fields and submit again.
    if (std::holds_alternative<std::monostate>(s)) return;
    if (const auto* refus = std::get_if<FormulaireFournisseur::Refus>(&s)) {
        _dialogAvertissement(this, QStringLiteral("Erreur"), refus->message);
        return;
    }
    // Set before enregistrer_ is called, because the callback is what clears it: with the reverse
    // order, a callback run at once would be followed by a lock that nothing lifts.
    occupe_ = true;
    occupation_->definirOccupe(true);
    // The callback may outlive the form, which can be closed while the save is running. The
    // guarded pointer then reads as null and the answer is dropped instead of reaching a destroyed
    // object.
    QPointer<FormFournisseur> moi(this);
    enregistrer_(std::get<SaisieFournisseur>(s), [moi](std::optional<qint64> id, QString refus) {
        if (!moi) return;
        // An id means the save succeeded. The form closes while still marked busy, so no second
        // save can start from it.
        if (id) {
            moi->fermer(1);
            return;
        }
        // Unlocked before the warning is shown, so the user comes back to a form that still has
        // its entries and can be submitted again. An empty reason is replaced by a general
        // sentence.
        moi->occupe_ = false;
        moi->occupation_->definirOccupe(false);
        _dialogAvertissement(moi, QStringLiteral("Erreur"),
                             refus.isEmpty() ? QStringLiteral("Erreur: impossible de créer le fournisseur") : refus);
    });
}

// --- Payment

DialogPaiementFournisseur::DialogPaiementFournisseur(QWidget* contexte, Fournisseur fournisseur, Enregistrer onSave)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 380)),
      fournisseur_(std::move(fournisseur)),
      onSave_(std::move(onSave)) {
    // The dialog keeps its own Fournisseur. The balance and the crates shown come from it and are
    // not read again while the dialog is open.
    setObjectName(QStringLiteral("DialogPaiementFournisseur"));
    definirTitre(icones::billets, QStringLiteral("Enregistrer un paiement"));
    auto* zone = miseenpage::zoneDefilante(nullptr, carte(), Qt::ScrollBarAsNeeded);
    auto* corps = new QWidget(zone);
    auto* v = new QVBoxLayout(corps);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto* bandeau = new QFrame(corps);
    bandeau->setObjectName(QStringLiteral("bandeauSolde"));
    auto* hb = new QHBoxLayout(bandeau);
    hb->setContentsMargins(12, 8, 12, 8);
    hb->addWidget(new QLabel(QStringLiteral("Solde actuel :"), bandeau));
    auto* solde = new QLabel(Formatters::fcfa(fournisseur_.soldeCredit), bandeau);
    solde->setObjectName(QStringLiteral("soldeActuel"));
    hb->addWidget(solde);
    hb->addStretch(1);
    v->addWidget(bandeau);

    montant_ = new QLineEdit(corps);
    montant_->setObjectName(QStringLiteral("montantPaye"));
    montant_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    attacherFiltre(montant_, MontantFormatter(bornes::chiffresEntiers(14, 2)));  // fournisseur_transactions.montant
    v->addWidget(
        miseenpage::avecLibelle(QStringLiteral("Montant payé (FCFA) *"), montant_, corps, kLegendeFournisseur));
    motif_ = new QLineEdit(corps);
    motif_->setObjectName(QStringLiteral("motif"));
    v->addWidget(miseenpage::avecLibelle(QStringLiteral("Motif (optionnel)"), motif_, corps, kLegendeFournisseur));

    // Only the crates returned by emballagesDetenus get a row, and the whole section is left out
    // when there are none. The payment can then still be entered alone.
    const QList<FournisseurEmballage> detenus = emballagesDetenus(fournisseur_);
    if (!detenus.isEmpty()) {
        auto* titre = new QLabel(QStringLiteral("Emballages retournés"), corps);
        titre->setObjectName(QStringLiteral("titreRetours"));
        apparence::texte(titre, 14, 700);
        v->addWidget(titre);
        for (const FournisseurEmballage& e : detenus) {
            auto* ligne = new QWidget(corps);
            auto* h = new QHBoxLayout(ligne);
            h->setContentsMargins(0, 0, 0, 0);
            auto* textes = new QVBoxLayout();
            textes->addWidget(new QLabel(e.nom, ligne));
            auto* enCours = new QLabel(QStringLiteral("En cours : %1").arg(e.enCours()), ligne);
            apparence::ton(enCours, apparence::Ton::secondaire);
            textes->addWidget(enCours);
            h->addLayout(textes, 1);
            auto* c = new QLineEdit(ligne);
            c->setObjectName(QStringLiteral("retour_%1").arg(e.emballageId));
            c->setPlaceholderText(QStringLiteral("0"));
            c->setAlignment(Qt::AlignCenter);
            c->setFixedWidth(90);
            c->setInputMethodHints(Qt::ImhDigitsOnly);
            c->setToolTip(QStringLiteral("Qté retour"));
            h->addWidget(miseenpage::avecLibelle(QStringLiteral("Qté retour"), c, ligne, kLegendeFournisseur));
            // Keyed by the crate id so that _submit can hand retoursSaisis a map from id to typed
            // text. The "0" in the field is a placeholder: an untouched field gives an empty text.
            _embCtrl.insert(e.emballageId, c);
            v->addWidget(ligne);
        }
    }
    zone->setWidget(corps);
    zone->setMinimumHeight(std::min(420, corps->sizeHint().height() + 8));
    contenu()->addWidget(zone);

    auto* annuler = miseenpage::bouton(QStringLiteral("Annuler"), {.nom = "annuler", .variante = "texte"}, carte());
    connect(annuler, &QPushButton::clicked, this, [this] { fermer(0); });
    principal_ = miseenpage::bouton(QStringLiteral("Enregistrer"),
                                    {.nom = "enregistrerPaiement", .variante = "rempli", .largeurMin = 120}, carte());
    occupation_.emplace(principal_);
    connect(principal_, &QPushButton::clicked, this, &DialogPaiementFournisseur::_submit);
    // Enter in the amount field submits as well and does not go through the button, so disabling
    // the button is not enough: the occupe_ test in _submit is what stops a second save.
    connect(montant_, &QLineEdit::returnPressed, this, &DialogPaiementFournisseur::_submit);
    ajouterAction(annuler);
    ajouterAction(principal_);
    QTimer::singleShot(0, montant_, [m = montant_] { m->setFocus(); });
}

// Reads the amount, pairs the typed crate texts with the supplier's own data through
// retoursSaisis, and sends both together in a single onSave_ call.
void DialogPaiementFournisseur::_submit() {
    if (occupe_) return;
    const Montant montant = Montant::lireChiffres(montant_->text());
    QMap<qint64, QString> textes;
    for (auto it = _embCtrl.cbegin(); it != _embCtrl.cend(); ++it) textes.insert(it.key(), it.value()->text());
    const QList<RetourSaisi> retours = retoursSaisis(fournisseur_, textes);
    // The decision takes the amount and the returns together. When it says no, nothing is sent, no
    // message appears and the dialog stays open.
    if (!paiementAEnvoyer(montant, retours)) return;
    occupe_ = true;
    occupation_->definirOccupe(true);
    QPointer<DialogPaiementFournisseur> moi(this);
    // Unlike the supplier form, this unlocks first whatever the result, then closes on success or
    // shows the reason. The null test has to come before any use of the dialog.
    onSave_(montant, motif_->text().trimmed(), retours, [moi](IssueEnregistrement r) {
        if (!moi) return;
        moi->occupe_ = false;
        moi->occupation_->definirOccupe(false);
        if (r.ok) {
            moi->fermer(1);
            return;
        }
        _dialogAvertissement(
            moi, QStringLiteral("Erreur"),
            r.refus.isEmpty() ? QStringLiteral("Erreur lors de l'enregistrement du paiement") : r.refus);
    });
}

// --- Debt

DialogDebitFournisseur::DialogDebitFournisseur(QWidget* contexte, Enregistrer onSave)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 320)), onSave_(std::move(onSave)) {
    // A shorter variant of the payment dialog: with two fields and no crate rows, it needs no
    // scrolling area and puts them straight into contenu().
    setObjectName(QStringLiteral("DialogDebitFournisseur"));
    definirTitre(icones::ajouterCercle, QStringLiteral("Ajouter une dette"));
    montant_ = new QLineEdit(carte());
    montant_->setObjectName(QStringLiteral("montantDette"));
    montant_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    contenu()->addWidget(
        miseenpage::avecLibelle(QStringLiteral("Montant (FCFA) *"), montant_, carte(), kLegendeFournisseur));
    motif_ = new QLineEdit(carte());
    motif_->setObjectName(QStringLiteral("motif"));
    contenu()->addWidget(
        miseenpage::avecLibelle(QStringLiteral("Motif (optionnel)"), motif_, carte(), kLegendeFournisseur));
    auto* annuler = miseenpage::bouton(QStringLiteral("Annuler"), {.nom = "annuler", .variante = "texte"}, carte());
    connect(annuler, &QPushButton::clicked, this, [this] { fermer(0); });
    principal_ = miseenpage::bouton(QStringLiteral("Ajouter"),
                                    {.nom = "ajouterDette", .variante = "rempli", .largeurMin = 120}, carte());
    occupation_.emplace(principal_);
    connect(principal_, &QPushButton::clicked, this, &DialogDebitFournisseur::_submit);
    connect(montant_, &QLineEdit::returnPressed, this, &DialogDebitFournisseur::_submit);
    ajouterAction(annuler);
    ajouterAction(principal_);
    QTimer::singleShot(0, montant_, [m = montant_] { m->setFocus(); });
}

void DialogDebitFournisseur::_submit() {
    if (occupe_) return;
    // The field has no input filter, so any text can reach lireMontantDebit, and the result is
    // tested just below.
    const Montant montant = lireMontantDebit(montant_->text());
    // Written as "not greater than", this stops an amount equal to the default Montant() as well
    // as one below it. The dialog stays open without a message.
    if (!(montant > Montant())) return;
    occupe_ = true;
    occupation_->definirOccupe(true);
    QPointer<DialogDebitFournisseur> moi(this);
    // Same contract as the payment: the callback reports through r.ok, and r.refus, when not
    // empty, takes the place of the general sentence.
    onSave_(montant, motif_->text().trimmed(), [moi](IssueEnregistrement r) {
        if (!moi) return;
        moi->occupe_ = false;
        moi->occupation_->definirOccupe(false);
        if (r.ok) {
            moi->fermer(1);
            return;
        }
        _dialogAvertissement(
            moi, QStringLiteral("Erreur"),
            r.refus.isEmpty() ? QStringLiteral("Erreur lors de l'enregistrement de la dette") : r.refus);
    });
}

// --- Informations

DialogInformationsFournisseur::DialogInformationsFournisseur(QWidget* contexte, const Fournisseur& f)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 520)) {
    // Everything is copied into labels here and f is not kept, so the sheet does not follow later
    // changes to the supplier.
    setObjectName(QStringLiteral("DialogInformationsFournisseur"));
    definirTitre(icones::info, QStringLiteral("Informations — ") + f.nom);
    auto* grille = new QGridLayout();
    grille->setColumnMinimumWidth(0, 110);
    int r = 0;
    // Adds one caption and value pair and moves r, captured by reference, to the next row, so the
    // order of the calls is the order on screen. An empty value shows a dash, which keeps the row
    // in place.
    auto ligne = [&](const QString& libelle, const QString& valeur) {
        auto* l = new QLabel(libelle, carte());
        apparence::ton(l, apparence::Ton::secondaire);
        auto* val = new QLabel(valeur.isEmpty() ? QStringLiteral("–") : valeur, carte());
        val->setWordWrap(true);
        grille->addWidget(l, r, 0, Qt::AlignTop);
        grille->addWidget(val, r, 1);
        ++r;
    };
    ligne(QStringLiteral("Contact"), f.contact);
    ligne(QStringLiteral("Téléphone"), f.telephone);
    ligne(QStringLiteral("Email"), f.email);
    ligne(QStringLiteral("Adresse"), f.adresse);
    // Notes are the exception to the dash: when empty, their row is left out.
    if (!f.notes.isEmpty()) ligne(QStringLiteral("Notes"), f.notes);
    contenu()->addLayout(grille);
    auto* ardoise = new QHBoxLayout();
    ardoise->addWidget(new QLabel(QStringLiteral("Ardoise"), carte()));
    ardoise->addStretch(1);
    auto* solde = new QLabel(Formatters::fcfa(f.soldeCredit), carte());
    solde->setObjectName(QStringLiteral("ardoise"));
    apparence::texte(solde, 15, 700);
    // Only a balance above Montant() takes the error tone; one equal to it or below takes the
    // success tone.
    apparence::ton(solde, f.soldeCredit > Montant() ? apparence::Ton::erreur : apparence::Ton::succes);
    ardoise->addWidget(solde);
    contenu()->addLayout(ardoise);
    // Goes through f.emballages without the emballagesDetenus filter of the payment dialog, so an
    // entry whose enCours() is 0 is listed here too.
    if (!f.emballages.isEmpty()) {
        auto* titre = new QLabel(QStringLiteral("Emballages dus"), carte());
        apparence::texte(titre, 14, 700);
        apparence::ton(titre, apparence::Ton::avertissement);
        contenu()->addWidget(titre);
        auto* table = new QGridLayout();
        const QStringList entetes{QStringLiteral("Emballage"), QStringLiteral("Reçus"), QStringLiteral("Rendus"),
                                  QStringLiteral("En cours")};
        for (int c = 0; c < entetes.size(); ++c) {
            auto* h = new QLabel(entetes[c], carte());
            apparence::texte(h, 12, 700);
            table->addWidget(h, 0, c);
        }
        // Row 0 of the table holds the headings, so the crates start at row 1.
        int i = 1;
        for (const FournisseurEmballage& e : f.emballages) {
            table->addWidget(new QLabel(e.nom, carte()), i, 0);
            table->addWidget(new QLabel(QString::number(e.qteEnvoyees), carte()), i, 1);
            auto* rendus = new QLabel(QString::number(e.qteRetournees), carte());
            apparence::ton(rendus, apparence::Ton::succes);
            table->addWidget(rendus, i, 2);
            auto* enCours = new QLabel(QString::number(e.enCours()), carte());
            apparence::texte(enCours, 14, 700);
            // Three cases: 3 takes the warning tone, -2 the error tone, and 0 keeps the plain one.
            apparence::ton(enCours, e.enCours() >= 1  ? apparence::Ton::avertissement
                                    : e.enCours() < 0 ? apparence::Ton::erreur
                                                      : apparence::Ton::aucun);
            table->addWidget(enCours, i, 3);
            ++i;
        }
        contenu()->addLayout(table);
    }
    auto* fermerB = miseenpage::bouton(QStringLiteral("Fermer"), {.nom = "fermer", .variante = "texte"}, carte());
    connect(fermerB, &QPushButton::clicked, this, [this] { fermer(0); });
    ajouterAction(fermerB);
}

// --- History

DialogHistoriqueFournisseur::DialogHistoriqueFournisseur(QWidget* contexte, const Fournisseur& f,
                                                         std::function<QList<FournisseurTransaction>()> lire)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 700)) {
    setObjectName(QStringLiteral("DialogHistoriqueFournisseur"));
    definirTitre(icones::horlogeRetour, QStringLiteral("Historique — ") + f.nom);
    // Kept as a member because the same read is started again when the user retries after a
    // failure.
    lire_ = std::move(lire);
    echec_ = new listeperiode::EchecLecture(carte(), QStringLiteral("l'historique"), [this] { lireHistorique(); });
    contenu()->addWidget(echec_);
    // The order in which pages are added matters, since lireHistorique and afficher select them by
    // number: 0 is the wait, 1 the empty message, 2 the scrolling list.
    pile_ = new QStackedWidget(carte());
    auto* attente = new QWidget(pile_);
    auto* va = new QVBoxLayout(attente);
    va->addWidget(new Indicateur(28, {}, attente), 0, Qt::AlignCenter);
    pile_->addWidget(attente);
    auto* vide = new QLabel(QStringLiteral("Aucun mouvement"), pile_);
    vide->setObjectName(QStringLiteral("aucunMouvement"));
    vide->setAlignment(Qt::AlignCenter);
    pile_->addWidget(vide);
    auto* zone = miseenpage::zoneDefilante(nullptr, pile_, Qt::ScrollBarAsNeeded);
    liste_ = new QWidget(zone);
    // The layout attaches itself to liste_, and afficher gets it back from there with a cast, so
    // it has to remain a QVBoxLayout.
    new QVBoxLayout(liste_);
    zone->setWidget(liste_);
    pile_->addWidget(zone);
    // The width helper is reused here to bound a height: the pages ask for at most 420 pixels, or
    // less if the helper returns less for this context.
    pile_->setMinimumHeight(std::min(420, responsiveDialogWidth(contexte, 420)));
    contenu()->addWidget(pile_);
    auto* fermerB = miseenpage::bouton(QStringLiteral("Fermer"), {.nom = "fermer", .variante = "texte"}, carte());
    connect(fermerB, &QPushButton::clicked, this, [this] { fermer(0); });
    ajouterAction(fermerB);
    // Comes last because the read uses echec_ and pile_, and its result fills liste_.
    lireHistorique();
}

// Starts the first read as well as each retry. It goes back to the waiting page and shows the
// stack again, which a failed attempt had hidden.
void DialogHistoriqueFournisseur::lireHistorique() {
    chargement_ = true;
    pile_->setCurrentIndex(0);
    pile_->show();
    // The result comes back in the callback. r is dereferenced only once echec_->lu(r) has
    // accepted it; otherwise the loading state ends and the stack is hidden.
    tache::lancer(this, lire_, [this](tache::Issue<QList<FournisseurTransaction>> r) {
        // A failed read is no "Aucun mouvement": the sentence stands in its place.
        if (echec_->lu(r)) return afficher(*r);
        chargement_ = false;
        pile_->hide();
    });
}

// Appends the rows without clearing liste_, so it relies on running once per dialog with a
// non-empty list: a second run would add the same movements below the first and another stretch.
void DialogHistoriqueFournisseur::afficher(const QList<FournisseurTransaction>& rows) {
    chargement_ = false;
    lignes_ = int(rows.size());
    if (rows.isEmpty()) {
        pile_->setCurrentIndex(1);
        return;
    }
    auto* v = static_cast<QVBoxLayout*>(liste_->layout());
    // Rows appear in the order in which lire_ returned them; nothing is sorted here. estPaiement()
    // alone picks the icon, the wording and the tones, and whatever is not a payment is shown as a
    // debit.
    for (const FournisseurTransaction& t : rows) {
        const bool paiement = t.estPaiement();
        auto* ligne = new QFrame(liste_);
        ligne->setObjectName(QStringLiteral("ligneHistorique"));
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(4, 6, 4, 6);
        auto* icone = new QLabel(ligne);
        icone->setObjectName(QStringLiteral("iconeMouvement"));
        icone->setProperty("paiement", paiement);
        icone->setFixedSize(32, 32);
        icone->setAlignment(Qt::AlignCenter);
        icones::poser(icone, paiement ? icones::billets : icones::ajouterCercle,
                      paiement ? RoleCouleur::succes : RoleCouleur::erreur, 18);
        h->addWidget(icone);
        auto* textes = new QVBoxLayout();
        auto* genre = new QLabel(paiement ? QStringLiteral("Paiement") : QStringLiteral("Débit"), ligne);
        apparence::texte(genre, 14, 700);
        apparence::ton(genre, paiement ? apparence::Ton::succes : apparence::Ton::erreur);
        textes->addWidget(genre);
        // The reason and the source reference each get a line only when they have text, so a
        // movement without them takes less height instead of showing blanks.
        if (!t.motif.isEmpty()) {
            auto* m = new QLabel(t.motif, ligne);
            apparence::texte(m, 11);
            textes->addWidget(m);
        }
        if (!t.refSource.isEmpty()) {
            auto* rf = new QLabel(t.refSource, ligne);
            apparence::texte(rf, 10);
            apparence::ton(rf, apparence::Ton::secondaire);
            textes->addWidget(rf);
        }
        h->addLayout(textes, 1);
        auto* droite = new QVBoxLayout();
        auto* montant = new QLabel(Formatters::fcfa(t.montant), ligne);
        apparence::texte(montant, 14, 700);
        apparence::ton(montant, paiement ? apparence::Ton::succes : apparence::Ton::erreur);
        montant->setAlignment(Qt::AlignRight);
        droite->addWidget(montant);
        auto* date = new QLabel(datesstockage::jour(t.createdAt.date()), ligne);
        date->setAlignment(Qt::AlignRight);
        apparence::ton(date, apparence::Ton::secondaire);
        droite->addWidget(date);
        // agentNom is optional, and a movement without one shows a dash. A name that is present
        // but empty would show as blank, since value_or looks only at presence.
        auto* agent = new QLabel(t.agentNom.value_or(QStringLiteral("–")), ligne);
        agent->setAlignment(Qt::AlignRight);
        apparence::ton(agent, apparence::Ton::secondaire);
        droite->addWidget(agent);
        h->addLayout(droite);
        v->addWidget(ligne);
    }
    // Added after the last row, the stretch takes the free height below, so a short history stays
    // at the top instead of spreading over the whole area.
    v->addStretch(1);
    // The list page is brought forward only once it is filled; until then the waiting page stays
    // in view.
    pile_->setCurrentIndex(2);
}
