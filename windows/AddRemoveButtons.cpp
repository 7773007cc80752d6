/*
 * Turns mouse positions into a pressed half and paints the strip to match. Press and drag go
 * through Track, which sets mButton; release picks the handler from the pointer position and then
 * clears mButton. Update paints from mButton and the two enabled flags, so whatever changes one of
 * them during mouse handling calls it afterwards.
 */
#include "AddRemoveButtons.h"

#include "Picture.h"
#include "ProjectPictures.h"

AddRemoveButtons::AddRemoveButtons() = default;

// The two ranges do not overlap: x = 22 gives 1, x = 23 gives 2, and x = 0 leaves 0. A disabled
// half also leaves 0, so it is not shown pressed.
void AddRemoveButtons::Track(int x)
{
    mButton = 0;
    if (OnAdd(x) && mAddEnabled)
        mButton = 1;
    if (OnRemove(x) && mRemoveEnabled)
        mButton = 2;
}

bool AddRemoveButtons::Event_MouseDown(int x, int)
{
    // No test on y: a press on the top row still shows its half pressed.
    Track(x);
    Update();
    return true;
}

void AddRemoveButtons::Event_MouseDrag(int x, int y)
{
    // Cleared first, so dragging above or below the strip lets the half spring back; y = 0 already
    // counts as outside here.
    mButton = 0;
    if (y > 0 && y < Height())
        Track(x);
    Update();
}

void AddRemoveButtons::Event_MouseUp(int x, int y)
{
    // The half under the pointer decides; its handler runs while the half still shows pressed.
    if (y > 0 && y < Height()) {
        if (OnAdd(x) && mAddEnabled) {
            // The holder may leave Add unset, and calling an empty std::function throws.
            if (Live() && Add)
                Add();
        } else if (OnRemove(x) && mRemoveEnabled) {
            if (Live() && Remove)
                Remove();
        }
    }
    // Reached for a release outside the strip too, so no half stays pressed.
    mButton = 0;
    Update();
}

void AddRemoveButtons::Event_Paint(Graphics&)
{
    Update();
}

void AddRemoveButtons::Event_Open()
{
    // The hook runs before the flags are set, so an enabled state chosen inside it is overwritten
    // below.
    if (Live() && Open)
        Open();
    mAddEnabled = true;
    mRemoveEnabled = true;
}

bool AddRemoveButtons::Event_KeyDown(const QString&) { return false; }
void AddRemoveButtons::Event_MouseExit() {}
void AddRemoveButtons::Event_MouseMove(int, int) {}
void AddRemoveButtons::Event_MouseEnter() {}
void AddRemoveButtons::Event_LostFocus() {}
void AddRemoveButtons::Event_GotFocus() {}

void AddRemoveButtons::Update()
{
    // Nothing is erased: each half gets exactly one opaque picture.
    Graphics& g = GetGraphics();
    // A picture that could not be loaded is skipped, which leaves its half as it was.
    auto draw = [&g](const std::shared_ptr<Picture>& picture, int x) {
        if (picture)
            g.DrawPicture(*picture, x, 0);
    };
    if (mButton != 1)
        draw(mAddEnabled ? PicAdd() : PicAddDisabled(), 0);
    if (mButton != 2)
        draw(mRemoveEnabled ? PicRemove() : PicRemoveDisabled(), 23);
    // Example: with mButton = 1 and both halves enabled, PicRemove is drawn at 23 and
    // PicAddPressed at 0.
    if (mButton == 1)
        draw(PicAddPressed(), 0);
    if (mButton == 2)
        draw(PicRemovePressed(), 23);
}

bool AddRemoveButtons::AddEnabled() const { return mAddEnabled; }
bool AddRemoveButtons::RemoveEnabled() const { return mRemoveEnabled; }

void AddRemoveButtons::SetAddEnabled(bool enabled)
{
    mAddEnabled = enabled;
    Update();
}

void AddRemoveButtons::SetRemoveEnabled(bool enabled)
{
    mRemoveEnabled = enabled;
    Update();
}
