#pragma once
// The signed-in user's own password change, opened from the user menu of the menu bar or of the
// narrow header. Both variants share fields, checks and call; they differ by width and by the messages
// shown after the call.

class DialogueSuperpose;
class QWidget;
class SessionShell;

enum class VarianteMdp { barreMenu, entete };

// Opens the modal dialog over `contexte`'s window and returns at once.
DialogueSuperpose* showDialogChangerMdp(QWidget* contexte, SessionShell& session, VarianteMdp variante);
