// The first class of the engine chain: the main window. Its state is process-wide (see GE_Window.cpp).
#pragma once

class GE_Window {};
