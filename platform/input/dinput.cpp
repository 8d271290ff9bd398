// DirectInput devices over the window layer's raw keyboard and mouse state.
#include "platform/input/dinput.h"

#include <climits>
#include <cstring>

#include "platform/input/keymap.h"
#include "platform/win/host.h"

const DIDATAFORMAT c_dfDIKeyboard{24, 16, 0x2, 256, 256, nullptr};
const DIDATAFORMAT c_dfDIMouse2{24, 16, 0x2, sizeof(DIMOUSESTATE2), 11, nullptr};

namespace {

constexpr HRESULT kPointer = static_cast<HRESULT>(0x80004003u);  // E_POINTER

LONG Clamp(int64_t v) { return static_cast<LONG>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v); }

// Immediate state that keeps short presses: a key or button pressed and released again between two
// frames' reads (a quick click, a tap, a tool's click) reads down through the next frame and up in the
// one after, and the same for a release and press. Without it such a press would never be seen by a game
// that polls once a frame; it lasts the whole frame because a frame may read a device more than once.
template <size_t N>
class Latch {
 public:
  void Start(const uint8_t (&state)[N], const uint32_t (&changes)[N]) {
    for (size_t i = 0; i < N; ++i) {
      reported_[i] = state[i];
      seen_[i] = changes[i];
      between_[i] = false;
    }
  }
  void Read(const uint8_t (&state)[N], const uint32_t (&changes)[N], long frame, uint8_t* out) {
    for (size_t i = 0; i < N; ++i) {
      uint8_t now = state[i];
      const uint32_t n = changes[i] - seen_[i];
      if (n == 0 && between_[i] && frame == betweenFrame_[i]) {
        now = reported_[i];  // the state between the changes holds for the rest of its frame
      } else if (n != 0 && n % 2 == 0 && now == reported_[i]) {
        // An even number of changes ended where the last read stood: report the state between them.
        now = now ? 0 : 0x80;
        between_[i] = true;
        betweenFrame_[i] = frame;
      } else {
        between_[i] = false;
      }
      seen_[i] = changes[i];
      reported_[i] = now;
      out[i] = now;
    }
  }

 private:
  uint8_t reported_[N] = {};
  uint32_t seen_[N] = {};
  bool between_[N] = {};
  long betweenFrame_[N] = {};
};

class Device;
Device* g_exclusiveMouse = nullptr;  // one exclusive mouse at a time

class Device final : public IDirectInputDevice8A {
 public:
  explicit Device(bool keyboard) : keyboard_(keyboard) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return kPointer;
    *ppv = nullptr;
    if (!(riid == IID_IUnknown) && !(riid == IID_IDirectInputDevice8A)) return E_NOINTERFACE;
    AddRef();
    *ppv = this;
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      if (acquired_) Drop();
      delete this;
    }
    return left;
  }

  HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
    if (acquired_) return DIERR_ACQUIRED;
    if (format != (keyboard_ ? &c_dfDIKeyboard : &c_dfDIMouse2)) return DIERR_INVALIDPARAM;
    format_ = format;
    return DI_OK;
  }

  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override {
    if (acquired_) return DIERR_ACQUIRED;
    DWORD known = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND;
    bool excl = flags & DISCL_EXCLUSIVE, nonexcl = flags & DISCL_NONEXCLUSIVE;
    bool fg = flags & DISCL_FOREGROUND, bg = flags & DISCL_BACKGROUND;
    if ((flags & ~known) || excl == nonexcl || fg == bg) return DIERR_INVALIDPARAM;
    if ((fg || excl) && !IsWindow(hwnd)) return DIERR_INVALIDHANDLE;
    if (keyboard_ && excl && bg) return DIERR_UNSUPPORTED;
    hwnd_ = hwnd;
    flags_ = flags;
    return DI_OK;
  }

  HRESULT Acquire() override {
    if (!format_) return DIERR_INVALIDPARAM;
    if (acquired_) return DI_NOEFFECT;
    bool exclusiveMouse = !keyboard_ && (flags_ & DISCL_EXCLUSIVE);
    if ((flags_ & DISCL_FOREGROUND) && !plat::win::IsForeground(hwnd_)) return DIERR_OTHERAPPHASPRIO;
    if (exclusiveMouse && g_exclusiveMouse && g_exclusiveMouse != this) return DIERR_OTHERAPPHASPRIO;
    plat::win::PumpHostEvents();  // motion and presses from before the acquisition are not reported
    const plat::win::HostInputState& in = plat::win::HostInput();
    baseX_ = in.motionX;
    baseY_ = in.motionY;
    baseZ_ = in.motionZ;
    if (keyboard_)
      keys_.Start(in.keys, in.keyChanges);
    else
      buttons_.Start(in.buttons, in.buttonChanges);
    deactivations_ = plat::win::DeactivationCount(hwnd_);
    acquired_ = true;
    if (exclusiveMouse) {
      g_exclusiveMouse = this;
      plat::win::SetExclusiveMouse(hwnd_, true);
    }
    return DI_OK;
  }

  HRESULT Unacquire() override {
    if (!acquired_) return DI_NOEFFECT;
    Drop();
    return DI_OK;
  }

  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    if (!data || !format_ || size != format_->dwDataSize) return DIERR_INVALIDPARAM;
    std::memset(data, 0, size);
    if (!acquired_) return DIERR_NOTACQUIRED;
    plat::win::PumpHostEvents();
    if ((flags_ & DISCL_FOREGROUND) &&
        (!plat::win::IsForeground(hwnd_) || plat::win::DeactivationCount(hwnd_) != deactivations_)) {
      Drop();  // the window lost the foreground since the acquisition
      return DIERR_INPUTLOST;
    }
    const plat::win::HostInputState& in = plat::win::HostInput();
    if (keyboard_) {
      keys_.Read(in.keys, in.keyChanges, plat::win::PresentedFrames(), static_cast<BYTE*>(data));
      return DI_OK;
    }
    DIMOUSESTATE2 m{};
    m.lX = Clamp(in.motionX - baseX_);
    m.lY = Clamp(in.motionY - baseY_);
    m.lZ = Clamp(in.motionZ - baseZ_);
    baseX_ = in.motionX;
    baseY_ = in.motionY;
    baseZ_ = in.motionZ;
    buttons_.Read(in.buttons, in.buttonChanges, plat::win::PresentedFrames(), m.rgbButtons);
    std::memcpy(data, &m, sizeof(m));
    return DI_OK;
  }

 private:
  ~Device() override = default;

  void Drop() {
    acquired_ = false;
    if (g_exclusiveMouse == this) {
      g_exclusiveMouse = nullptr;
      plat::win::SetExclusiveMouse(hwnd_, false);
    }
  }

  ULONG refs_ = 1;
  bool keyboard_;
  const DIDATAFORMAT* format_ = nullptr;
  HWND hwnd_ = nullptr;
  DWORD flags_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  bool acquired_ = false;
  uint32_t deactivations_ = 0;
  int64_t baseX_ = 0, baseY_ = 0, baseZ_ = 0;
  Latch<256> keys_;
  Latch<8> buttons_;
};

class DirectInput final : public IDirectInput8A {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return kPointer;
    *ppv = nullptr;
    if (!(riid == IID_IUnknown) && !(riid == IID_IDirectInput8A)) return E_NOINTERFACE;
    AddRef();
    *ppv = this;
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8A** device, IUnknown* outer) override {
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    if (guid == GUID_SysKeyboard)
      *device = new Device(true);
    else if (guid == GUID_SysMouse)
      *device = new Device(false);
    else
      return DIERR_DEVICENOTREG;
    return DI_OK;
  }

 private:
  ~DirectInput() override = default;
  ULONG refs_ = 1;
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out, IUnknown* outer) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DIERR_NOAGGREGATION;
  if (!instance) return DIERR_INVALIDPARAM;
  if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
  if (!(riid == IID_IDirectInput8A)) return DIERR_NOINTERFACE;
  *out = static_cast<IDirectInput8A*>(new DirectInput());
  return DI_OK;
}

namespace plat::input {

BYTE DikFromScancode(int sdlScancode) {
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
  return plat::win::KeyOf(static_cast<SDL_Scancode>(sdlScancode)).dik;
}

}  // namespace plat::input
