#pragma once
// The window a message or a dialog opened without a window of its own belongs
// to: the modal dialog the user is working in when one is open, else the main
// frame. A message given the frame while a modal set-up is open comes up over
// the frame, which then covers the set-up; the set-up keeps the input and the
// frame answers no click.
class wxWindow;

wxWindow* DialogParent();

// The given window's top-level window when it has one on screen, else DialogParent().
wxWindow* DialogParent(wxWindow* near);
