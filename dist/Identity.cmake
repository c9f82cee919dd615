# Who and what the installed Kestro is, in one place. The version itself is
# the project() line of the top CMakeLists.txt.
set(KESTRO_APP_ID org.kestro.kestro)
set(KESTRO_RELEASE_DATE 2026-12-13)
set(KESTRO_LICENCE "proprietary, all rights reserved")
set(KESTRO_LICENCE_SPDX LicenseRef-proprietary)
set(KESTRO_COPYRIGHT "Copyright (C) 2026 the Kestro developers")
set(KESTRO_VENDOR "The Kestro developers")
set(KESTRO_MAINTAINER "Kestro developers <kestro@example.org>")
