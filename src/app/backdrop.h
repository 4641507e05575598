#pragma once
// The backdrop window behind the player: made when a document that asks for one is
// read, it then lives as long as the player window. It shows the document's backdrop
// settings; whatever changes them (SetProjectParam "FULLSCREENBG") calls repaint().
namespace ksx {

struct PlayerContext;

class Backdrop {
 public:
  explicit Backdrop(PlayerContext& context) : p_(context) {}

  // A document was read: one with the backdrop switched on makes it, or repaints it.
  void documentRead();
  bool exists() const { return exists_; }
  // Shows the backdrop colour, picture and display mode as the settings hold them now;
  // nothing while there is no backdrop.
  void repaint();

 private:
  PlayerContext& p_;
  bool exists_ = false;
};

}  // namespace ksx
