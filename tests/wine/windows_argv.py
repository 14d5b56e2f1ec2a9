"""How a Windows program's C runtime splits its command line into
arguments, for tests that check what a scheduled task or a shell line will
hand over."""


def windows_argv(command_line):
    """The arguments the C runtime makes of a command line
    (CommandLineToArgvW's rules: 2n backslashes and a quote give n
    backslashes and toggle quoting; 2n+1 give n and a literal quote)."""
    args, current, quoted, pending, i = [], '', False, False, 0
    while i < len(command_line):
        c = command_line[i]
        if c == '\\':
            run = len(command_line[i:]) - len(command_line[i:].lstrip('\\'))
            if command_line[i + run:i + run + 1] == '"':
                current += '\\' * (run // 2) + ('"' if run % 2 else '')
                i += run + (run % 2)
            else:
                current += '\\' * run
                i += run
            pending = True
            continue
        if c == '"':
            quoted, pending = not quoted, True
        elif c in ' \t' and not quoted:
            if pending:
                args.append(current)
            current, pending = '', False
        else:
            current, pending = current + c, True
        i += 1
    if pending:
        args.append(current)
    return args
