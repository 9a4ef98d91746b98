// The one way to include the Windows headers: sockets first, as they require.
#pragma once

#include <winsock2.h>

#include <windows.h>

// The macro would rename RapidJSON's member of that name. GetObjectW is still there.
#undef GetObject
