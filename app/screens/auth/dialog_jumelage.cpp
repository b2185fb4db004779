/*
 * Lets a new post trade a one-time code for the database password. The constructor lays out the
 * two fields and wires the buttons, and the Return key in the code field, to jumeler(). That
 * method checks the input, marks the dialog busy and hands copies of the values to a background
 * task, which redeems the code, stores the password and moves the shared connection. The task's
 * callback then either closes the dialog or frees it and shows the reason of the failure.
 */
#include "screens/auth/dialog_jumelage.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/shared/libelle_erreur.h"
#include "screens/shared/widgets/police_code.h"
#include "services/commun/database_service.h"
#include "services/auth/pairing_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dialog_jumelage_detail {

QLabel* libelle(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    apparence::texte(l, 13, 500);
    return l;
}

}  // namespace dialog_jumelage_detail

// Tests plain ASCII ranges, so accented letters, spaces and dashes are dropped rather than
// converted, then cuts to the code length. For example "ab3-d9 fgh1" becomes "AB3D9FGH1", then
// "AB3D9FGH".
QString DialogJumelage::filtrerCode(const QString& saisie) {
    QString code;
    for (QChar c : saisie)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) code += c.toUpper();
    return code.left(PairingService::kLongueurCode);
}

DialogJumelage::DialogJumelage(QWidget* contexte, DatabaseService& db, OutilsAdmission outils)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 380)), db_(db), outils_(std::move(outils)) {
    namespace dj = dialog_jumelage_detail;
    setObjectName(QStringLiteral("DialogJumelage"));
    definirTitre(icones::qrCode, QStringLiteral("Jumeler ce poste"));
    QWidget* c = carte();
    auto* l = contenu();
    l->setSpacing(8);

    auto* intro = new QLabel(
        QStringLiteral("Demandez un code sur le poste serveur (Paramètres → Jumelage), puis saisissez-le ici "
                       "avec son adresse — ou scannez directement le QR affiché."),
        c);
    intro->setWordWrap(true);
    intro->setProperty("role", "secondaire");
    apparence::texte(intro, 13);
    l->addWidget(intro);
    l->addSpacing(4);

    const QString hote = db_.hoteServeur();
    // The loopback address means no other machine has been set up, so the field starts empty and
    // shows its placeholder; jumeler() refuses an empty address.
    hote_ = new QLineEdit(hote == u"127.0.0.1" ? QString() : hote, c);
    hote_->setObjectName(QStringLiteral("adresse"));
    hote_->setPlaceholderText(QStringLiteral("192.168.1.100"));
    hote_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    hote_->addAction(icones::icone(icones::serveur, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    l->addWidget(dj::libelle(QStringLiteral("Adresse du serveur"), c));
    l->addWidget(hote_);

    code_ = new QLineEdit(c);
    code_->setObjectName(QStringLiteral("code"));
    code_->setPlaceholderText(QStringLiteral("AB3D9FGH"));
    code_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    policeCode(code_, 17, true, 4);
    code_->addAction(icones::icone(icones::pin, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    l->addWidget(dj::libelle(QStringLiteral("Code de jumelage"), c));
    l->addWidget(code_);
    // textEdited fires for the user's edits and not for setText(), so the correction made inside
    // the handler does not call it again.
    connect(code_, &QLineEdit::textEdited, this, [this](const QString& texte) {
        const QString propre = filtrerCode(texte);
        if (propre == texte) return;
        // Keep the cursor where the user typed, less what was dropped before it.
        const int curseur = int(filtrerCode(texte.left(code_->cursorPosition())).size());
        // With "AB3D" and a dash typed after the B, the text is "AB-3D" and the cursor at 3; the
        // part before it filters to "AB", so the cursor goes back to 2. Without this, setText()
        // would leave it at the end.
        code_->setText(propre);
        code_->setCursorPosition(curseur);
    });

    erreurLabel_ = libelleErreur(c);
    erreurLabel_->hide();
    l->addWidget(erreurLabel_);

    annuler_ = new QPushButton(QStringLiteral("Annuler"), c);
    annuler_->setObjectName(QStringLiteral("annuler"));
    annuler_->setProperty("variante", "texte");
    jumeler_ = new QPushButton(icones::icone(icones::coche, RoleCouleur::surAccent), QStringLiteral("Jumeler"), c);
    jumeler_->setObjectName(QStringLiteral("jumeler"));
    jumeler_->setProperty("variante", "rempli");
    jumeler_->setMinimumWidth(130);
    spin_ = new Indicateur(RoleCouleur::surAccent, 14, jumeler_);
    spin_->hide();
    ajouterAction(annuler_);
    ajouterAction(jumeler_);
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    connect(jumeler_, &QPushButton::clicked, this, &DialogJumelage::jumeler);
    connect(code_, &QLineEdit::returnPressed, this, &DialogJumelage::jumeler);
}

// Cancel is locked too while the work runs. The spinner sits in the button without a layout, so it
// is centred by hand from the current heights: 14 high in a button of 40, it goes to y = 13.
void DialogJumelage::definirOccupe(bool oui) {
    occupe_ = oui;
    annuler_->setEnabled(!oui);
    jumeler_->setEnabled(!oui);
    jumeler_->setText(oui ? QStringLiteral("Jumelage…") : QStringLiteral("Jumeler"));
    jumeler_->setIcon(oui ? QIcon() : icones::icone(icones::coche, RoleCouleur::surAccent));
    spin_->move(14, (jumeler_->height() - spin_->height()) / 2);
    spin_->setVisible(oui);
}

// An empty text clears the message and hides its line, which is how jumeler() wipes the previous
// failure.
void DialogJumelage::definirErreur(const QString& texte) {
    erreur_ = texte;
    erreurLabel_->setText(texte);
    erreurLabel_->setVisible(!texte.isEmpty());
}

void DialogJumelage::jumeler() {
    // Return in the code field comes here without passing through the disabled button, so the busy
    // state has to be tested again.
    if (occupe_) return;
    const QString hote = hote_->text().trimmed();
    const QString code = code_->text().trimmed();
    // The filter caps the length but lets a shorter code stand, so the exact length is checked
    // before the server is asked.
    if (hote.isEmpty() || code.size() != PairingService::kLongueurCode) {
        definirErreur(QStringLiteral("Adresse du serveur et code à 8 caractères requis"));
        return;
    }
    definirOccupe(true);
    definirErreur({});
    // The work captures this pointer and copies, not the dialog, which may be gone before it ends;
    // the database service must outlive the work.
    DatabaseService* db = &db_;
    const OutilsAdmission outils = outils_;
    // The success steps run in the work itself: a post admitted while the dialog was being closed
    // still keeps its password and connects.
    tache::lancer(
        this,
        [db, outils, hote, code] {
            PairingService service(*db, nullptr, PairingService::Dependances{outils.acces, outils.horloge});
            const PairingResult r = service.recupererMotDePasse(hote, code);
            if (r.succes) {
                // `outils` is const in here, so a mutable copy is passed on. The order matters:
                // the password is stored first, then given to the connection, and the new address
                // comes last.
                CredentialsService places = outils.credentials;
                enregistrerAdmission(places, *r.motDePasse, r.empreinteServeur);
                db->init(*r.motDePasse);
                db->configurerHote(hote);
            }
            return r;
        },
        [this](tache::Issue<PairingResult> r) {
            // A task that failed and a refused code both end up as one text here. Success closes
            // with 1, where Cancel closes with 0.
            const auto echec = tache::echecResultat(r, QStringLiteral("Jumelage impossible."));
            if (!echec) {
                fermer(1);
                return;
            }
            // The fields keep what was typed, so the user can correct it and try again.
            definirOccupe(false);
            definirErreur(*echec);
        });
}

DialogJumelage* ouvrirDialogJumelage(QWidget* contexte, DatabaseService& db, OutilsAdmission outils) {
    auto* d = new DialogJumelage(contexte, db, std::move(outils));
    d->ouvrir();
    return d;
}
