// Printer lines: the line-number prefix, the wrap rule and the two builders.
#pragma once
