#pragma once
// How the client screens print their documents: the modal choice "Annuler" / "Aperçu" / "Imprimer"
// (a tap beside it does not close it), then either the direct print on the post's invoice printer
// (imprimerDirect) or the preview, whose actions are the system print dialog (job "Document") and
// saving the document under its file name. The document is built on a worker each time.

#include "platform/pdf/format_page.h"

#include <QByteArray>
#include <QString>

#include <functional>

class DialogueSuperpose;
class QWidget;

namespace impressionclients {

// `choix` gets "apercu" or "imprimer"; nothing when cancelled or when `ecran` is gone.
DialogueSuperpose* dialogueChoix(QWidget* ecran, const QString& titre, const QString& texte,
                                 std::function<void(const QString& choix)> choix);

struct Document {
    std::function<QByteArray()> construire;  // runs on a worker
    pdf::FormatPage format;
    QString nomTravail;   // the direct print's job name
    QString titreApercu;  // "Aperçu — …"
    QString nomFichier;   // proposed when saving, ".pdf" included
    int largeurApercu = 1040;
};

// "imprimer": direct print; anything else: the preview.
void lancerImpression(QWidget* ecran, const QString& choix, const Document& d);

}  // namespace impressionclients
